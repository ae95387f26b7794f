// The process-wide interface language (see ui_text.h).
#include "modcfg/config/ui_text.h"

namespace modcfg {

namespace {
// Written once on the UI thread before any worker starts; Chinese until then.
UiLanguage g_language = UiLanguage::Chinese;
}  // namespace

UiLanguage CurrentUiLanguage() { return g_language; }

void SetUiLanguage(UiLanguage language) { g_language = language; }

}  // namespace modcfg
