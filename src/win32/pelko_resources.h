// Identifiers shared by pelko.rc and the code that fills its dialogs.
#pragma once

#define IDC_ABOUT_PROGRAM 101
#define IDC_ABOUT_VERSION 102
#define IDC_ABOUT_DATE 103
