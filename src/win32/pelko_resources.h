// Identifiers shared by pelko.rc and the code that fills its dialogs.
#pragma once

#define IDC_ABOUT_PROGRAM 101
#define IDC_ABOUT_VERSION 102
#define IDC_ABOUT_DATE 103
// The FindBox dialog.
#define IDC_FIND_TEXT 1201
#define IDC_FIND_WHOLE_WORD 1202
#define IDC_FIND_MATCH_CASE 1203
#define IDC_FIND_EVERY_SCREEN 1204
