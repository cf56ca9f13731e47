#pragma once
// The framework's own command, window and string ids (the system's ids are in app/Resource.h).

#include "framework/Types.h"

// File
constexpr UINT ID_FILE_NEW = 0xE100;          // 57600
constexpr UINT ID_FILE_OPEN = 0xE101;         // 57601
constexpr UINT ID_FILE_CLOSE = 0xE102;        // 57602
constexpr UINT ID_FILE_SAVE = 0xE103;         // 57603
constexpr UINT ID_FILE_SAVE_AS = 0xE104;      // 57604
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;  // 57606
constexpr UINT ID_FILE_PRINT = 0xE107;        // 57607
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_FILE_SEND_MAIL = 0xE10C;    // 57612
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;    // 57616 .. 57619 for the four recent files
constexpr UINT ID_FILE_MRU_FILE4 = 0xE113;

// Edit
constexpr UINT ID_EDIT_CLEAR = 0xE120;
constexpr UINT ID_EDIT_COPY = 0xE122;         // 57634
constexpr UINT ID_EDIT_CUT = 0xE123;          // 57635
constexpr UINT ID_EDIT_FIND = 0xE124;
constexpr UINT ID_EDIT_PASTE = 0xE125;        // 57637
constexpr UINT ID_EDIT_SELECT_ALL = 0xE12A;   // 57642
constexpr UINT ID_EDIT_UNDO = 0xE12B;         // 57643

// Window
constexpr UINT ID_WINDOW_NEW = 0xE130;        // 57648
constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;

// Application and help
constexpr UINT ID_APP_ABOUT = 0xE140;         // 57664
constexpr UINT ID_APP_EXIT = 0xE141;          // 57665
constexpr UINT ID_HELP_INDEX = 0xE142;
constexpr UINT ID_HELP_FINDER = 0xE143;       // 57667
constexpr UINT ID_HELP_USING = 0xE144;
constexpr UINT ID_CONTEXT_HELP = 0xE145;      // 57669
constexpr UINT ID_HELP = 0xE146;              // 57670
constexpr UINT ID_DEFAULT_HELP = 0xE147;      // 57671

// View (also the ids of the bars they show and hide)
constexpr UINT ID_VIEW_TOOLBAR = 0xE800;      // 59392
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;   // 59393

// Window ids
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// String ids of the framework's status texts
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;  // "Ready"
