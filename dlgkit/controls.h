// Thin wrappers of the controls that the programs use: list view, IPv4
// address, combo box and tab control. Each wraps a window handle that it
// does not own (the control belongs to its dialog). All calls belong on the
// control's thread (the dialog's), like the controls themselves.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>

#include "dlgkit/subclass.h"

namespace dlgkit {

class Control {
public:
    Control() = default;
    explicit Control(HWND wnd) : wnd_(wnd) {}
    void Attach(HWND wnd) { wnd_ = wnd; }
    void Attach(HWND dialog, int id) { wnd_ = GetDlgItem(dialog, id); }
    HWND hwnd() const { return wnd_; }
    explicit operator bool() const { return wnd_ != nullptr; }
    void Enable(bool on) const { EnableWindow(wnd_, on ? TRUE : FALSE); }
    void Show(bool on) const { ShowWindow(wnd_, on ? SW_SHOW : SW_HIDE); }
    // Adds and removes window styles (GWL_STYLE).
    void ModifyStyle(DWORD remove, DWORD add) const;

protected:
    HWND wnd_ = nullptr;
};

class ListCtrl : public Control {
public:
    using Control::Control;
    void SetExtendedStyle(DWORD exStyle) const;
    // Inserts column `index` with its title, LVCFMT_* alignment and width in pixels.
    int InsertColumn(int index, const std::wstring& title, int format, int width) const;
    int ItemCount() const;
    // Inserts a row with the text of column 0; returns its index or -1.
    int InsertItem(int row, const std::wstring& text) const;
    bool SetItemText(int row, int column, const std::wstring& text) const;
    std::wstring ItemText(int row, int column) const;
    void DeleteAllItems() const;
    // Next selected row after `after` (-1: from the start), or -1.
    int NextSelected(int after = -1) const;
    // Makes `row` the selected and focused row, scrolled into view (-1: no
    // row selected).
    void Select(int row) const;
};

class IpAddressCtrl : public Control {
public:
    using Control::Control;
    // Address first octet first (a[0] into the control's first field).
    void SetAddress(const uint8_t a[4]) const;
    // Reads the four fields, a blank field as 0; returns how many were not blank.
    int GetAddress(uint8_t a[4]) const;
    void Clear() const;
    bool IsBlank() const;
};

class ComboBox : public Control {
public:
    using Control::Control;
    int AddString(const std::wstring& text) const;
    void ResetContent() const;
    int Count() const;
    int CurSel() const;  // CB_ERR (-1) when none
    void SetCurSel(int index) const;
    std::wstring ItemText(int index) const;
};

// Tab control base. Subclass attaches it to the control and subclasses the
// control (subclass.h) so that a derived class sees its messages in
// WindowProc before (or instead of) the control's own handling, which
// Default() runs.
class TabCtrl : public Control, protected WindowSubclass {
public:
    TabCtrl() = default;

    bool Subclass(HWND wnd);
    int InsertItem(int index, const std::wstring& title) const;
    int ItemCount() const;
    bool ItemRect(int index, RECT& rect) const;
    int CurSel() const;
    int CurFocus() const;

protected:
    // The control's own handling of the message being processed: Default.
    using WindowSubclass::Default;
    using WindowSubclass::WindowProc;
};

}  // namespace dlgkit
