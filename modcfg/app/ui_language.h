// The choice of modcfg's interface language from the system's default
// language: Chinese only for Chinese (PRC), 0x0804; English for every other
// language, other Chinese ones included. The texts themselves are picked
// through modcfg/config/ui_text.h.
#pragma once
#include <cstdint>

#include "modcfg/config/ui_text.h"

// The language for a system default language identifier.
modcfg::UiLanguage LanguageForLangId(uint16_t langId);
