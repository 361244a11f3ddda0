// Identifiers shared by pelko.rc and the code that fills its dialogs.
#pragma once

#define IDC_ABOUT_PROGRAM 101
#define IDC_ABOUT_VERSION 102
#define IDC_ABOUT_DATE 103

// The transfer dialogs (UploadBox, DownloadBox) and the transfer log (TransferLogBox).
#define IDC_XFER_HOST_FILE 1601
#define IDC_XFER_PC_FILE 1602
#define IDC_XFER_BROWSE 1603
#define IDC_XFER_TEXT 1604
#define IDC_XFER_BINARY 1605
#define IDC_XFER_REPLACE 1606
#define IDC_XFER_APPEND 1607
#define IDC_XFER_TSO 1608
#define IDC_XFER_CMS 1609
#define IDC_XFER_CICS 1610
#define IDC_XFER_STATUS 1611
#define IDC_XFER_LOG 1612
#define IDC_XFER_LIST 1613
#define IDC_XFER_HOST_LIST 1614
#define IDC_XFER_HELP 1615
#define IDC_XFER_LOG_TEXT 1620
#define IDC_XFER_LOG_CLEAR 1621
