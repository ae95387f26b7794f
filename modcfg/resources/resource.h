// Resource identifiers of modcfg, grouped by dialog. Identifiers of controls
// are unique within their dialog; the main dialog and the port page reuse
// some numbers for different controls.
#pragma once

// ---- program-wide ------------------------------------------------------------
#define IDI_APP      128     // program icon
// String resources are numbered apart from dialogs, so this value only has to differ from other
// string identifiers; it may sit between the dialog numbers 100 and 102.
#define IDS_ABOUTBOX 101     // system menu entry of the About box
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so a handler masks with 0xFFF0
// before comparing. A custom command therefore needs those bits zero and a value below 0xF000:
// 0x0010 & 0xFFF0 is still 0x0010, whereas 0x0011 would never match.
#define IDM_ABOUTBOX 0x0010  // its system command (16)

// ---- About box (dialog 100) ------------------------------------------------------
#define IDD_ABOUT      100
#define IDC_ABOUT_ICON 1000
#define IDC_ABOUT_TEXT 1001

// ---- main dialog (dialog 102) ----------------------------------------------------
#define IDD_MAIN                102
// adapter selector
#define IDC_ADAPTER_LABEL       1144
// ModuleSearch::Start disables this together with IDC_SEARCH before it opens the socket, and
// enables both again if opening fails.
#define IDC_ADAPTER             1043
#define IDC_ADAPTER_REFRESH     1044
// module list and commands
#define IDC_MODULE_GROUP        1145
// A list view whose columns are name, IP, MAC and version, numbered 0 to 3. ModuleListMacText
// reads subitem 2, so moving the MAC column means changing that index too.
#define IDC_MODULE_LIST         1017
#define IDC_SEARCH              1014
#define IDC_FACTORY_RESET       1018
#define IDC_LOAD_CONFIG         1016
#define IDC_SAVE_CONFIG         1015
#define IDC_SET_ALL             1013
#define IDC_SET_BASIC           1126
// basic panel, visible part
#define IDC_BASIC_GROUP         1146
#define IDC_NAME_LABEL          1143
#define IDC_NAME                1053
#define IDC_DHCP_LABEL          1128
#define IDC_DHCP                1057
#define IDC_IP_LABEL            1141
#define IDC_IP                  1055
#define IDC_MASK_LABEL          1139
#define IDC_MASK                1066
#define IDC_GATEWAY_LABEL       1140
#define IDC_GATEWAY             1056
#define IDC_SERIAL_NEGO_LABEL   1130
#define IDC_SERIAL_NEGO         1063
// basic panel, beyond the dialog's right edge
#define IDC_DEVICE_TYPE         1090
#define IDC_DEVICE_SUBTYPE      1091
#define IDC_SERIAL_NUMBER       1092
#define IDC_HARDWARE_VERSION    1093
#define IDC_SOFTWARE_VERSION    1094
#define IDC_MAC_LABEL           1142
// The six MAC fields are not numbered in sequence, so a loop needs a table of identifiers:
// IDC_MAC0 + 1 is 1055, which is IDC_IP, not IDC_MAC1.
#define IDC_MAC0                1054
#define IDC_MAC1                1067
#define IDC_MAC2                1086
#define IDC_MAC3                1087
#define IDC_MAC4                1088
#define IDC_MAC5                1089
#define IDC_WEB_PORT            1058
#define IDC_USER                1059
#define IDC_PASSWORD_ON         1060
#define IDC_PASSWORD            1061
#define IDC_FIRMWARE_UPDATE     1062
#define IDC_USER_LOGIN_LABEL    1129
// Takes the number right after IDC_HELP_LAST, as IDC_TWO_PORT_TAB (1098) takes the one right
// before IDC_HELP_FIRST. The main dialog's help range cannot grow at either end without a
// collision.
#define IDC_USER_LOGIN          1116
// help marks "(?)" of the main dialog: 1099 to 1115
#define IDC_HELP_FIRST          1099
#define IDC_HELP_DEVICE_TYPE    1099
#define IDC_HELP_DEVICE_SUBTYPE 1100
#define IDC_HELP_SERIAL_NUMBER  1101
#define IDC_HELP_HW_VERSION     1102
#define IDC_HELP_SW_VERSION     1103
#define IDC_HELP_NAME           1104
#define IDC_HELP_MAC            1105
// Gateway comes before mask here, the reverse of the fields above, so a help mark's number cannot
// be worked out from its field's position.
#define IDC_HELP_IP             1106
#define IDC_HELP_GATEWAY        1107
#define IDC_HELP_MASK           1108
#define IDC_HELP_DHCP           1109
#define IDC_HELP_WEB_PORT       1110
#define IDC_HELP_USER           1111
#define IDC_HELP_PASSWORD       1112
#define IDC_HELP_FIRMWARE       1113
#define IDC_HELP_SERIAL_NEGO    1114
#define IDC_HELP_USER_LOGIN     1115
#define IDC_HELP_LAST           1115
// port display
#define IDC_ENABLE_PORT2        1117
#define IDC_SINGLE_PORT_TAB     1097
#define IDC_TWO_PORT_TAB        1098
// status line
#define IDC_STATUS              1036

// ---- port page (dialog 134) ------------------------------------------------------
#define IDD_PORT_PAGE           134
#define IDC_PP_MODE_LABEL       1147
// Same number as IDC_MAC2 in the main dialog. GetDlgItem searches the children of the window it is
// given, so pass the page's handle for page controls.
#define IDC_PP_MODE             1086
#define IDC_PP_LOCAL_PORT_LABEL 1148
#define IDC_PP_RANDOM           1082
#define IDC_PP_LOCAL_PORT       1083
#define IDC_PP_CONN_TYPE_LABEL  1131
#define IDC_PP_CONN_TYPE        1120
#define IDC_PP_DEST_IP_LABEL    1123
#define IDC_PP_DEST_IP          1084
#define IDC_PP_DOMAIN_LABEL     1122
#define IDC_PP_DOMAIN           1078
#define IDC_PP_DEST_PORT_LABEL  1124
#define IDC_PP_DEST_PORT        1085
#define IDC_PP_BAUD_LABEL       1149
#define IDC_PP_BAUD             1068
#define IDC_PP_DATA_BITS_LABEL  1150
#define IDC_PP_DATA_BITS        1069
#define IDC_PP_STOP_BITS_LABEL  1151
#define IDC_PP_STOP_BITS        1070
#define IDC_PP_PARITY_LABEL     1152
#define IDC_PP_PARITY           1071
#define IDC_PP_LINK_LOSS_LABEL  1132
#define IDC_PP_CLOSE_ON_LOSS    1072
#define IDC_PP_PACK_LEN_LABEL   1133
#define IDC_PP_PACK_LEN         1073
#define IDC_PP_PACK_LEN_NOTE    1137
#define IDC_PP_PACK_TIME_LABEL  1134
#define IDC_PP_PACK_TIMEOUT     1074
#define IDC_PP_PACK_TIME_NOTE   1138
#define IDC_PP_CONNECT_LABEL    1135
#define IDC_PP_CLEAR_ON_CONNECT 1076
#define IDC_PP_RETRY_LABEL      1136
#define IDC_PP_RETRY            1075
// beyond the page's right edge
#define IDC_PP_PORT_ENABLED     1081
#define IDC_PP_DNS_LABEL        1121
#define IDC_PP_DNS              1077
#define IDC_PP_DNS_HOST         1079
#define IDC_PP_DNS_PORT         1080
#define IDC_PP_MODE_ECHO        1095
#define IDC_PP_SET_PORT         1127
// help marks "(?)" of the page: 1098 to 1116
#define IDC_PP_HELP_FIRST       1098
#define IDC_PP_HELP_ENABLED     1098
#define IDC_PP_HELP_MODE        1099
#define IDC_PP_HELP_LOCAL_PORT  1100
#define IDC_PP_HELP_CONN_TYPE   1101
#define IDC_PP_HELP_DEST_IP     1102
#define IDC_PP_HELP_DEST_PORT   1103
#define IDC_PP_HELP_BAUD        1104
#define IDC_PP_HELP_DATA_BITS   1105
#define IDC_PP_HELP_STOP_BITS   1106
#define IDC_PP_HELP_PARITY      1107
#define IDC_PP_HELP_LINK_LOSS   1108
#define IDC_PP_HELP_PACK_LEN    1109
#define IDC_PP_HELP_PACK_TIME   1110
#define IDC_PP_HELP_RETRY       1111
#define IDC_PP_HELP_CONNECT     1112
#define IDC_PP_HELP_DNS         1113
#define IDC_PP_HELP_DOMAIN      1114
#define IDC_PP_HELP_DNS_HOST    1115
#define IDC_PP_HELP_DNS_PORT    1116
#define IDC_PP_HELP_LAST        1116

// ---- user-info dialog (dialog 136) -----------------------------------------------
#define IDD_USER_INFO         136
#define IDC_UI_NAME_LABEL     1129
// This and IDC_UI_PASSWORD repeat the values of IDC_USER and IDC_PASSWORD, so only the dialog
// handle tells the two pairs apart.
#define IDC_UI_NAME           1059
#define IDC_UI_PASSWORD_LABEL 1153
#define IDC_UI_PASSWORD       1061

#ifndef IDC_STATIC
// Shared by labels that code never looks up, so it is exempt from being unique within a dialog.
// The guard keeps a definition from an earlier header.
#define IDC_STATIC (-1)
#endif
