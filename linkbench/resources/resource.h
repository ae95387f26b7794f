// Resource and control identifiers of linkbench, grouped by window.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// ---- program resources
#define IDD_MAIN             101
#define IDI_APP              102
#define IDR_MAINMENU         105
#define IDD_ABOUT            111
#define IDD_PING             121
#define IDD_RECEIVE_SETTINGS 131
#define IDD_COMMAND_LIST     141
#define IDD_COMMAND_ENTRY    142
#define IDD_SEND_SETTINGS    143
#define IDD_AUTO_REPLY       144
#define IDD_REPLY_RULE       145
#define IDD_SERIAL_LINES     146

// ---- menu commands
#define IDM_EXIT             8
#define IDM_ABOUT            40006
#define IDM_PING             40008
#define IDM_RECEIVE_SETTINGS 40010
#define IDM_COMMAND_LIST     40011
#define IDM_SEND_SETTINGS    40012
#define IDM_AUTO_REPLY       40013
#define IDM_SERIAL_LINES     40014

// ---- main window: serial pane settings
#define IDC_SERIAL_GROUP  1151
#define IDC_LBL_PORT      1161
#define IDC_PORT_LIST     1007
#define IDC_SCAN          1008
#define IDC_LBL_DATABITS  1159
#define IDC_DATABITS      1014
#define IDC_LBL_STOPBITS  1160
#define IDC_STOPBITS      1005
#define IDC_OPEN_PORT     1009
#define IDC_LBL_BAUD      1157
#define IDC_BAUD          1015
#define IDC_LBL_PARITY    1158
#define IDC_PARITY        1016
#define IDC_SERIAL_STATUS 1174

// ---- main window: network pane settings
#define IDC_NET_GROUP      1152
#define IDC_LBL_ADAPTER    1162
#define IDC_ADAPTER_LIST   1121
#define IDC_REFRESH        1127
#define IDC_LBL_PROTOCOL   1163
#define IDC_PROTOCOL       1017
#define IDC_LBL_LOCALPORT  1164
#define IDC_LOCAL_PORT     1125
#define IDC_LOCAL_PORT_BOX 1193
#define IDC_SESSION        1010
#define IDC_LBL_TARGETIP   1165
#define IDC_TARGET_IP      1013
#define IDC_LBL_TARGETPORT 1166
#define IDC_TARGET_PORT    1012
#define IDC_ADAPTER_INFO   1143
#define IDC_NET_STATUS     1173
#define IDC_PING           1180

// ---- receive areas (serial / network)
#define IDC_S_RX_FRAME 1175
#define IDC_N_RX_FRAME 1176
#define IDC_S_RX_TITLE 1146
#define IDC_N_RX_TITLE 1149
#define IDC_S_RX_HEX   1056
#define IDC_N_RX_HEX   1060
#define IDC_S_RX_SAVE  1147
#define IDC_N_RX_SAVE  1145
#define IDC_S_RX_AREA  1011
#define IDC_N_RX_AREA  1018
#define IDC_S_RX_STOP  1057
#define IDC_N_RX_STOP  1061
#define IDC_S_RX_CLEAR 1039
#define IDC_N_RX_CLEAR 1043

// ---- send areas and counters (serial / network)
#define IDC_S_TX_FRAME     1177
#define IDC_N_TX_FRAME     1178
#define IDC_S_TX_TITLE     1148
#define IDC_N_TX_TITLE     1150
#define IDC_S_TX_HEX       1065
#define IDC_N_TX_HEX       1052
#define IDC_S_TX_FILE      1138
#define IDC_N_TX_FILE      1041
#define IDC_S_TX_AREA      1006
#define IDC_N_TX_AREA      1019
#define IDC_S_TX_NEWLINE   1139
#define IDC_N_TX_NEWLINE   1120
#define IDC_S_TX_LOOP      1067
#define IDC_N_TX_LOOP      1053
#define IDC_S_LBL_INTERVAL 1153
#define IDC_N_LBL_INTERVAL 1169
#define IDC_S_INTERVAL     1051
#define IDC_N_INTERVAL     1069
#define IDC_S_LBL_MS       1154
#define IDC_N_LBL_MS       1170
#define IDC_S_TX_CLEAR     1036
#define IDC_N_TX_CLEAR     1068
#define IDC_S_SEND         1023
#define IDC_N_SEND         1024
#define IDC_S_LBL_SENT     1155
#define IDC_N_LBL_SENT     1167
#define IDC_S_SENT         1077
#define IDC_N_SENT         1076
#define IDC_S_LBL_RECV     1156
#define IDC_N_LBL_RECV     1168
#define IDC_S_RECV         1074
#define IDC_N_RECV         1075
#define IDC_S_RESET        1071
#define IDC_N_RESET        1070

// ---- About dialog
#define IDC_ABOUT_TITLE 1201
#define IDC_ABOUT_LINE2 1202

// ---- Ping dialog
#define IDC_PING_ADDRESS 1188
#define IDC_PING_START   1186
#define IDC_PING_EXIT    1187
#define IDC_PING_OUTPUT  1184

// ---- receive settings dialog (serial group / network group)
#define IDC_RS_S_GROUP     1300
#define IDC_RS_S_TIME      1301
#define IDC_RS_S_GAP       1302
#define IDC_RS_S_SENT      1303
#define IDC_RS_S_GAP_LABEL 1304
#define IDC_RS_S_GAP_UNIT  1305
#define IDC_RS_N_GROUP     1310
#define IDC_RS_N_TIME      1311
#define IDC_RS_N_GAP       1312
#define IDC_RS_N_SENT      1313
#define IDC_RS_N_GAP_LABEL 1314
#define IDC_RS_N_GAP_UNIT  1315

// ---- command list dialog
#define IDC_CL_LIST            1501
#define IDC_CL_ADD             1502
#define IDC_CL_EDIT            1503
#define IDC_CL_REMOVE          1504
#define IDC_CL_UP              1505
#define IDC_CL_DOWN            1506
#define IDC_CL_SEND            1507
#define IDC_CL_SEND_ALL        1508
#define IDC_CL_STOP            1509
#define IDC_CL_TARGET          1510
#define IDC_CL_REPEAT          1511
#define IDC_CL_SAVE            1512
#define IDC_CL_LOAD            1513
#define IDC_CL_STATE           1514
#define IDC_CL_LBL_TARGET      1515
#define IDC_CL_LBL_REPEAT      1516
#define IDC_CL_LBL_REPEAT_HINT 1517

// ---- command entry dialog
#define IDC_CE_NAME         1521
#define IDC_CE_KIND         1522
#define IDC_CE_DATA         1523
#define IDC_CE_HEX          1524
#define IDC_CE_NEWLINE      1525
#define IDC_CE_CHECKSUM     1526
#define IDC_CE_PAUSE        1527
#define IDC_CE_TIMEOUT      1528
#define IDC_CE_LBL_NAME     1531
#define IDC_CE_LBL_KIND     1532
#define IDC_CE_LBL_DATA     1533
#define IDC_CE_LBL_CHECKSUM 1536
#define IDC_CE_LBL_PAUSE    1537
#define IDC_CE_LBL_TIMEOUT  1538

// ---- send settings dialog (serial group / network group)
#define IDC_SS_S_CHECKSUM     1401
#define IDC_SS_S_PREVIEW      1402
#define IDC_SS_S_GROUP        1403
#define IDC_SS_S_LBL_CHECKSUM 1404
#define IDC_SS_S_LBL_PREVIEW  1405
#define IDC_SS_N_CHECKSUM     1411
#define IDC_SS_N_PREVIEW      1412
#define IDC_SS_N_GROUP        1413
#define IDC_SS_N_LBL_CHECKSUM 1414
#define IDC_SS_N_LBL_PREVIEW  1415

// ---- auto-reply dialog
#define IDC_AR_LIST   1601
#define IDC_AR_ADD    1602
#define IDC_AR_EDIT   1603
#define IDC_AR_REMOVE 1604
#define IDC_AR_SAVE   1605
#define IDC_AR_LOAD   1606
#define IDC_AR_ENABLE 1607

// ---- reply rule dialog
#define IDC_RR_ON             1621
#define IDC_RR_PANE           1622
#define IDC_RR_PATTERN        1623
#define IDC_RR_PATTERN_HEX    1624
#define IDC_RR_REPLY          1625
#define IDC_RR_REPLY_HEX      1626
#define IDC_RR_CHECKSUM       1627
#define IDC_RR_DELAY          1628
#define IDC_RR_ONCE           1629
#define IDC_RR_LBL_PANE       1632
#define IDC_RR_LBL_PATTERN    1633
#define IDC_RR_LBL_REPLY      1635
#define IDC_RR_LBL_CHECKSUM   1637
#define IDC_RR_LBL_DELAY      1638
// ---- serial settings dialog 146: flow control, modem lines, reconnecting
#define IDC_SL_FLOW           1701
#define IDC_SL_DTR_OPEN       1702
#define IDC_SL_RTS_OPEN       1703
#define IDC_SL_DTR            1704
#define IDC_SL_RTS            1705
#define IDC_SL_CTS            1706
#define IDC_SL_DSR            1707
#define IDC_SL_RI             1708
#define IDC_SL_DCD            1709
#define IDC_SL_RECONNECT      1710
#define IDC_SL_REFUSED        1711
#define IDC_SL_FLOW_LABEL     1712
#define IDC_SL_DTR_OPEN_LABEL 1713
#define IDC_SL_RTS_OPEN_LABEL 1714
#define IDC_SL_LINES_GROUP    1715
#define IDC_SL_LAMPS_GROUP    1716
