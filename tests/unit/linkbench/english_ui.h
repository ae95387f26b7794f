// The interface in English for the scope of one object (a test's body), and
// back in Chinese, the language the other tests run in, after it.
#pragma once
#include "platform/ui_text.h"

class EnglishUi {
public:
    EnglishUi() { platform::SetUiLanguage(platform::UiLanguage::English); }
    ~EnglishUi() { platform::SetUiLanguage(platform::UiLanguage::Chinese); }
    EnglishUi(const EnglishUi&) = delete;
    EnglishUi& operator=(const EnglishUi&) = delete;
};
