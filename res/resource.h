/* Resource and control IDs, shared by kestrova.rc, the program, its tests and its benchmark.
   Everything that finds a control of the main form finds it by these. */
#ifndef KESTROVA_RESOURCE_H
#define KESTROVA_RESOURCE_H

/* Application icon; the lowest icon ID, so Explorer shows it for the exe. */
#define IDI_KESTROVA        1

/* 16x16 pictures for the window tree's image list, in image-list order.
   Magenta (255,0,255) is their transparent colour. */
#define IDB_ARROW           101
#define IDB_FOLDER_CLOSED   102
#define IDB_FOLDER_OPEN     103
/* The same pictures drawn at 20, 24 and 32 pixels, for screens of more dots per inch. */
#define IDB_ARROW_20         111
#define IDB_FOLDER_CLOSED_20 112
#define IDB_FOLDER_OPEN_20   113
#define IDB_ARROW_24         121
#define IDB_FOLDER_CLOSED_24 122
#define IDB_FOLDER_OPEN_24   123
#define IDB_ARROW_32         131
#define IDB_FOLDER_CLOSED_32 132
#define IDB_FOLDER_OPEN_32   133

/* The finder's pictures, as it rests and while it is dragged: 32x32 at 96 DPI, and drawn at
   40, 48 and 64 pixels. Magenta is transparent. */
#define IDB_FINDER          141
#define IDB_FINDER_TAKEN    142
#define IDB_FINDER_40       151
#define IDB_FINDER_TAKEN_40 152
#define IDB_FINDER_48       161
#define IDB_FINDER_TAKEN_48 162
#define IDB_FINDER_64       171
#define IDB_FINDER_TAKEN_64 172

/* Controls of the main form, named after its components. The labels run from
   IDC_LBLLEFT to IDC_LBLHEIGHT without a gap. */
#define IDC_PANEL5          1000
#define IDC_LBLLEFT         1001
#define IDC_MAXLABEL        1002
#define IDC_VISIBILTYLABEL  1003
#define IDC_ENABLEDLABEL    1004
#define IDC_CLASSLABEL      1005
#define IDC_CHILDCOUNTLABEL 1006
#define IDC_CAPTIONLABEL    1007
#define IDC_LBLTOP          1008
#define IDC_LBLWIDTH        1009
#define IDC_LBLHEIGHT       1010
#define IDC_BITBTN1         1011 /* "Update" */
#define IDC_SHOWWINDOWBTN   1012 /* "Show" */
#define IDC_HIDEWINDOWBTN   1013 /* "Hide fff" */
#define IDC_TV              1014

/* Controls of the properties dialog. Its "Close" is the dialog's cancel button, which Esc
   presses. */
#define IDC_PROPERTIESMEMO  1100
#define IDC_PROPERTIESPANEL 1101
#define IDC_REFRESHBTN      1102
#define IDC_COPYBTN         1103
#define IDC_WINDOWBTN       1104
#define IDC_CLOSEBTN        2    /* IDCANCEL */
#define IDC_FINDER          1105 /* "Finder Tool" */
#define IDC_FINDERPANEL     1106
/* The Changes Since Mark dialog; its Refresh, Copy and Close are those above. */
#define IDC_CHANGESLABEL    1200
#define IDC_CHANGESTREE     1201
#define IDC_CHANGESPANEL    1202
#define IDC_SELECTBTN       1203

#endif
