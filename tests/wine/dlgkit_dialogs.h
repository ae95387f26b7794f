// Dialog templates of the dlgkit glue tests (dlgkit_dialogs.rc).
#pragma once

// A plain top-level dialog: two edits, three buttons and a list.
#define IDD_DK_PLAIN    100
#define IDC_DK_EDIT1    1001
#define IDC_DK_EDIT2    1002
#define IDC_DK_BUTTON_A 1003
#define IDC_DK_BUTTON_B 1004
#define IDC_DK_BUTTON_C 1005
#define IDC_DK_LIST     1006

// A dialog run modally while a tool dialog is open beside it.
#define IDD_DK_OWNER      200
#define IDC_DK_OWNER_EDIT 2001

// A modeless tool dialog: two edits, OK (default) and Cancel.
#define IDD_DK_TOOL       300
#define IDC_DK_TOOL_EDIT1 3001
#define IDC_DK_TOOL_EDIT2 3002
