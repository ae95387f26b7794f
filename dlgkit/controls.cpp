// Control wrappers (see controls.h).
#include "dlgkit/controls.h"

#include <vector>

#include "dlgkit/text.h"

namespace dlgkit {

// Wraps the window messages of list view, address, combo box and tab controls in thin methods
// around a window handle. SendMessageW returns only after the control has answered, so local
// structures and buffers can be passed by pointer. Most results are the control's own replies,
// passed on unchecked, so callers must expect its failure values. The tab control also takes
// messages in: SubclassProc recovers the object from the subclass data and calls WindowProc, which
// hands on to Default and so to the rest of the chain.
void Control::ModifyStyle(DWORD remove, DWORD add) const {
    if (!wnd_) return;
    const LONG_PTR style = GetWindowLongPtrW(wnd_, GWL_STYLE);
    // Removal comes before adding, so a bit named in both ends up set: style 5, remove 4, add 2
    // gives 3.
    const LONG_PTR changed = (style & ~static_cast<LONG_PTR>(remove)) | static_cast<LONG_PTR>(add);
    if (changed != style) SetWindowLongPtrW(wnd_, GWL_STYLE, changed);
}

// ---- list view ------------------------------------------------------------

void ListCtrl::SetExtendedStyle(DWORD exStyle) const {
    // A zero mask in wParam makes the control replace its whole extended style, so bits absent
    // from exStyle are cleared.
    SendMessageW(wnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle));
}

int ListCtrl::InsertColumn(int index, const std::wstring& title, int format, int width) const {
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.fmt = format;
    col.cx = width;
    col.pszText = const_cast<wchar_t*>(title.c_str());
    col.iSubItem = index;
    return static_cast<int>(
        SendMessageW(wnd_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col)));
}

int ListCtrl::ItemCount() const { return static_cast<int>(SendMessageW(wnd_, LVM_GETITEMCOUNT, 0, 0)); }

// Returns the index the row really got, or -1 on failure; use that index for the later SetItemText
// calls, since a sorting list may place the row elsewhere.
int ListCtrl::InsertItem(int row, const std::wstring& text) const {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    return static_cast<int>(SendMessageW(wnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

bool ListCtrl::SetItemText(int row, int column, const std::wstring& text) const {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    return SendMessageW(wnd_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
}

std::wstring ListCtrl::ItemText(int row, int column) const {
    std::vector<wchar_t> buf(256, L'\0');
    for (;;) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buf.data();
        item.cchTextMax = static_cast<int>(buf.size());
        const LRESULT n =
            SendMessageW(wnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        // The count excludes the terminator, so size - 1 may mean cut text: in the first buffer of
        // 256, up to 254 characters are accepted and 255 causes a retry. The buffer grows
        // fourfold, 256 to 1024 and on to 65536, where the text is returned even if cut.
        if (n < static_cast<LRESULT>(buf.size()) - 1 || buf.size() >= 65536)
            return std::wstring(buf.data(), static_cast<size_t>(n > 0 ? n : 0));
        buf.assign(buf.size() * 4, L'\0');
    }
}

void ListCtrl::DeleteAllItems() const { SendMessageW(wnd_, LVM_DELETEALLITEMS, 0, 0); }

// The search starts behind the given row, so pass -1 to begin and then each result in turn until
// -1 comes back.
int ListCtrl::NextSelected(int after) const {
    return static_cast<int>(
        SendMessageW(wnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(after), MAKELPARAM(LVNI_SELECTED, 0)));
}

void ListCtrl::Select(int row) const {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    SendMessageW(wnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    if (row < 0) return;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(wnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendMessageW(wnd_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// ---- IPv4 address -----------------------------------------------------------

void IpAddressCtrl::SetAddress(const uint8_t a[4]) const {
    SendMessageW(wnd_, IPM_SETADDRESS, 0, static_cast<LPARAM>(MAKEIPADDRESS(a[0], a[1], a[2], a[3])));
}

int IpAddressCtrl::GetAddress(uint8_t a[4]) const {
    DWORD value = 0;
    const LRESULT filled = SendMessageW(wnd_, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value));
    a[0] = static_cast<uint8_t>(FIRST_IPADDRESS(value));
    a[1] = static_cast<uint8_t>(SECOND_IPADDRESS(value));
    a[2] = static_cast<uint8_t>(THIRD_IPADDRESS(value));
    a[3] = static_cast<uint8_t>(FOURTH_IPADDRESS(value));
    // This is the number of fields that are filled in, 0 to 4; below 4 the address in the array is
    // incomplete.
    return static_cast<int>(filled);
}

void IpAddressCtrl::Clear() const { SendMessageW(wnd_, IPM_CLEARADDRESS, 0, 0); }

bool IpAddressCtrl::IsBlank() const { return SendMessageW(wnd_, IPM_ISBLANK, 0, 0) != 0; }

// ---- combo box ------------------------------------------------------------------

int ComboBox::AddString(const std::wstring& text) const {
    return static_cast<int>(SendMessageW(wnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void ComboBox::ResetContent() const { SendMessageW(wnd_, CB_RESETCONTENT, 0, 0); }

int ComboBox::Count() const { return static_cast<int>(SendMessageW(wnd_, CB_GETCOUNT, 0, 0)); }

// Gives -1 (CB_ERR) when nothing is selected; passing -1 to SetCurSel clears the selection.
int ComboBox::CurSel() const { return static_cast<int>(SendMessageW(wnd_, CB_GETCURSEL, 0, 0)); }

void ComboBox::SetCurSel(int index) const { SendMessageW(wnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

std::wstring ComboBox::ItemText(int index) const {
    const LRESULT len = SendMessageW(wnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // An invalid index ends here; otherwise -1 + 1 would make an empty buffer for the control to
    // write into.
    if (len == CB_ERR) return {};
    std::vector<wchar_t> buf(static_cast<size_t>(len) + 1, L'\0');
    SendMessageW(wnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
    return std::wstring(buf.data());
}

// ---- tab control ----------------------------------------------------------------

bool TabCtrl::Subclass(HWND wnd) {
    if (!wnd) return false;
    wnd_ = wnd;
    return Install(wnd);
}

int TabCtrl::InsertItem(int index, const std::wstring& title) const {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(title.c_str());
    return static_cast<int>(
        SendMessageW(wnd_, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

int TabCtrl::ItemCount() const { return static_cast<int>(SendMessageW(wnd_, TCM_GETITEMCOUNT, 0, 0)); }

bool TabCtrl::ItemRect(int index, RECT& rect) const {
    return SendMessageW(wnd_, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)) != 0;
}

int TabCtrl::CurSel() const { return static_cast<int>(SendMessageW(wnd_, TCM_GETCURSEL, 0, 0)); }

int TabCtrl::CurFocus() const { return static_cast<int>(SendMessageW(wnd_, TCM_GETCURFOCUS, 0, 0)); }

}  // namespace dlgkit
