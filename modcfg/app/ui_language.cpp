// The choice of the interface language (see ui_language.h).
#include "modcfg/app/ui_language.h"

modcfg::UiLanguage LanguageForLangId(uint16_t langId) {
    return langId == 0x0804 ? modcfg::UiLanguage::Chinese : modcfg::UiLanguage::English;
}
