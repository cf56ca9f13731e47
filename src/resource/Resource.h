#pragma once
// Resource ids of the system: resources, strings, commands, status bar panes, dialogs and their
// controls, below every subsystem so that each may name them. The framework's standard ids
// (ID_FILE_NEW, ID_APP_ABOUT, ...) come with it.
// Control ids repeat between dialogs; each dialog's controls are listed under it.

#include "framework/Resources.h"
#include "framework/StdIds.h"

// ---- Resources: menus, tool bars, accelerators, document type strings ----
constexpr UINT IDR_MAINFRAME = 128;        // main frame: title, menu bar, tool bar, accelerators
constexpr UINT IDR_RUNFORTYPE = 129;       // run form document type
constexpr UINT IDR_DATAPOINTTYPE = 106;    // data point document type
constexpr UINT IDR_TEXTTYPE = 107;         // run text document type
constexpr UINT IDR_DATAPOINT_CONTEXT = 137;  // context menu of the data point view

// ---- Strings ----
constexpr UINT IDS_MUTEX_NAME = 103;               // "MorvaxMutex"
constexpr UINT IDS_SOCKETS_INIT_FAILED = 104;      // "Windows sockets initialization failed."

// ---- Cursors ----
constexpr UINT IDC_CURSOR_FOCUS_POSITION = 145;    // "New laser focus": waiting for the first click
constexpr UINT IDC_CURSOR_FOCUS_DIRECTION = 146;   // "New laser focus": waiting for the second click

// ---- Commands ----
constexpr UINT ID_IMAGE_ACQUISITION = 32773;
constexpr UINT ID_STORE_DATA_POINTS = 32779;       // tool bar only
constexpr UINT ID_PLAY = 32780;
constexpr UINT ID_NEW_WINDOW = 32782;
constexpr UINT ID_ZOOM_IN = 32784;
constexpr UINT ID_ZOOM_OUT = 32785;
constexpr UINT ID_NEW_LASER_FOCUS = 32796;
constexpr UINT ID_MOVE_LASER_FOCUS = 32797;
constexpr UINT ID_LASER_PROPERTIES = 32799;
constexpr UINT ID_DELETE_LASER_FOCUS = 32800;
constexpr UINT ID_LASER_ON = 32801;
constexpr UINT ID_LASER_PATH_VISIBLE = 32803;
constexpr UINT ID_LASER_IMAGE_VISIBLE = 32804;
constexpr UINT ID_CELL_IMAGE_VISIBLE = 32805;
constexpr UINT ID_BEAM_ON_OFF = 32806;             // tool bar only
constexpr UINT ID_VIEWS_MARKED = 32809;
constexpr UINT ID_COMPARE_VISIBLE = 32810;
constexpr UINT ID_GUIDING_VISIBLE = 32811;
constexpr UINT ID_MICROSCOPE_LIGHT = 32812;        // tool bar only
constexpr UINT ID_GUIDING = 32816;
constexpr UINT ID_GENERAL_PROPERTIES = 32819;
constexpr UINT ID_REFERENCE_IMAGE = 32822;
constexpr UINT ID_VIEW_COMMENT = 32823;
constexpr UINT ID_REALIZED_LASER_PATH = 32824;
constexpr UINT ID_VIEW_LASER_PATH = 32825;
constexpr UINT ID_PREVIEW = 32826;
constexpr UINT ID_ADD_SPLINE = 32827;
constexpr UINT ID_DELETE_SPLINE = 32828;
constexpr UINT ID_SAVE_AS_BMP = 32829;
constexpr UINT ID_SELECT_REGION = 32830;
constexpr UINT ID_ELEMENTS_VISIBLE = 32832;
constexpr UINT ID_ADD_COMMENT = 32833;
constexpr UINT ID_VIEW_MESSAGE = 32835;
constexpr UINT ID_ONE_PICTURE = 32836;
constexpr UINT ID_DATA_EXTRACTION = 32837;
constexpr UINT ID_EXPORT_LASER_PATH = 32838;
constexpr UINT ID_EXPORT_COMMENT = 32839;
constexpr UINT ID_BEAMSTOP_TEMPLATE = 32840;
constexpr UINT ID_BEAM_GUIDING = 32841;
constexpr UINT ID_CALIBRATE_LASER = 32842;
constexpr UINT ID_CALC_DETECTION_IMAGE = 32843;
constexpr UINT ID_CALC_ALL_DETECTION_IMAGES = 32844;
constexpr UINT ID_MEASURE_DISTANCE = 32850;
constexpr UINT ID_RUBBER_BAND = 32852;             // no menu, tool bar or accelerator entry
constexpr UINT ID_OPTIMIZE_CONTRAST = 32853;
constexpr UINT ID_TEST_RUN = 32857;
constexpr UINT ID_EXPORT_TIFF = 32870;             // the run's pictures as OME-TIFF stacks
constexpr UINT ID_EXPORT_CSV = 32871;              // the run's measurements as a CSV table

// ---- Status bar panes (their strings give width and format) ----
constexpr UINT ID_INDICATOR_POSITION = 32783;      // mouse position "X: %.1f Y: %.1f"
constexpr UINT ID_INDICATOR_REGION = 32787;        // region and measuring values
constexpr UINT ID_INDICATOR_MESSAGE = 32788;       // messages "%s"

// ---- Dialogs and forms ----
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_RUNFORM = 103;
constexpr UINT IDD_ACQUISITION_PARAMS = 131;
constexpr UINT IDD_BEAMSTOP = 138;
constexpr UINT IDD_GUIDING = 141;
constexpr UINT IDD_GENERAL_PROPERTIES = 142;
constexpr UINT IDD_REFERENCE_IMAGE = 143;
constexpr UINT IDD_COMMENT = 144;
constexpr UINT IDD_PICTURE_EXPORT = 146;
constexpr UINT IDD_DATAPOINT_VIEW_PARAMS = 149;
constexpr UINT IDD_EXTRACT_DATA = 152;
constexpr UINT IDD_BEAM_GUIDING = 154;

// Run form (103)
constexpr int IDC_REPEAT_FORWARD_10 = 1002;        // "-->"
constexpr int IDC_SHOWN_NUMBER = 1000;             // edit after "Nr"
constexpr int IDC_LOAD = 1031;
constexpr int IDC_NEW = 1032;
constexpr int IDC_STEP_FORWARD = 1037;             // ">"
constexpr int IDC_STEP_BACK = 1038;                // "<"
constexpr int IDC_TIME_TEXT = 1039;                // edit after "Time:"
constexpr int IDC_STEP_BACK_10 = 1040;             // "<<"
constexpr int IDC_STEP_FORWARD_10 = 1041;          // ">>"
constexpr int IDC_REPEAT_FORWARD = 1042;           // "->"
constexpr int IDC_REPEAT_BACK = 1043;              // "<-"
constexpr int IDC_AUTO_LOAD = 1047;
constexpr int IDC_REPEAT_BACK_10 = 1063;           // "<--"
constexpr int IDC_DATA_POINT_SLIDER = 1068;

// Acquisition parameters (131)
constexpr int IDC_Y_ORIGIN = 1009;
constexpr int IDC_WINDOW_WIDTH = 1010;
constexpr int IDC_WINDOW_HEIGHT = 1011;
constexpr int IDC_CYCLE_TIME = 1012;
constexpr int IDC_CELL_BINNING = 1013;
constexpr int IDC_STORE_CYCLE = 1014;
constexpr int IDC_LASER_BINNING = 1015;
constexpr int IDC_CELL_EXPOSURE = 1017;
constexpr int IDC_X_ORIGIN = 1018;
constexpr int IDC_LASER_OFF = 1019;
constexpr int IDC_SEPARATE_LASER_IMAGE = 1020;
constexpr int IDC_Y_NM_PER_PIXEL = 1021;
constexpr int IDC_X_NM_PER_PIXEL = 1022;
constexpr int IDC_CELL_8BIT = 1023;
constexpr int IDC_LASER_8BIT = 1024;
constexpr int IDC_CELL_PIXEL_SHIFT = 1025;
constexpr int IDC_LASER_PIXEL_SHIFT = 1026;
constexpr int IDC_CELL_CONTRAST = 1027;
constexpr int IDC_LASER_CONTRAST = 1028;
constexpr int IDC_SHUTTER_DELAY = 1029;
constexpr int IDC_CELL_OPTIMIZE_CONTRAST = 1055;
constexpr int IDC_LASER_OPTIMIZE_CONTRAST = 1056;
constexpr int IDC_LIGHT_ON_BY_DEFAULT = 1072;

// Beamstop parameters (138)
constexpr int IDC_FOCUS_POSITION_Y = 1001;
constexpr int IDC_FOCUS_DWELL_TIME = 1007;
constexpr int IDC_FOCUS_DIRECTION_X = 1008;
constexpr int IDC_FOCUS_DIRECTION_Y = 1009;
constexpr int IDC_FOCUS_SIZE_X = 1010;
constexpr int IDC_FOCUS_SIZE_Y = 1011;
constexpr int IDC_FOCUS_SPEED = 1012;
constexpr int IDC_FOCUS_RANGE = 1013;
constexpr int IDC_FOCUS_DEGREE = 1014;
constexpr int IDC_FOCUS_OFFSET_X = 1015;
constexpr int IDC_FOCUS_OFFSET_Y = 1016;
constexpr int IDC_FOCUS_POSITION_X = 1024;
constexpr int IDC_FOCUS_UPDATE_ALL_SHAPE = 1032;   // "Update all": size, range and degree to every focus
constexpr int IDC_FOCUS_UPDATE_ALL_DWELL = 1033;   // "Update All": dwell time to every focus

// Guiding dialog (141)
constexpr int IDC_NO_GUIDING = 1025;
constexpr int IDC_CONSTANT_VELOCITY = 1026;
constexpr int IDC_FEEDBACK_GUIDING = 1027;
constexpr int IDC_BEAM_ADVANCE = 1028;
constexpr int IDC_MAX_STEP_SIZE = 1030;
constexpr int IDC_STOP_AFTER_STEP = 1032;
constexpr int IDC_EDGE_FILTER_START = 1034;
constexpr int IDC_MEDIAN_LEVEL = 1036;
constexpr int IDC_CROP_BORDERS_SIZE = 1038;
constexpr int IDC_EDGE_FILTER_STOP = 1040;
constexpr int IDC_ERASE_SMALLER_STEP5 = 1041;
constexpr int IDC_FILL_GAPS_FROM_STEP6 = 1043;
constexpr int IDC_FILL_GAPS_TO_STEP6 = 1045;
constexpr int IDC_ERASE_SMALLER_STEP7 = 1046;
constexpr int IDC_MEDIAN_SIZE = 1049;
constexpr int IDC_FLOOD_FILL_OUTSIDE_SIZE = 1050;
constexpr int IDC_FILL_GAPS_FROM_STEP4 = 1051;
constexpr int IDC_FILL_GAPS_TO_STEP4 = 1053;
constexpr int IDC_EXAMINED_SURROUNDING = 1054;

// General properties (142)
constexpr int IDC_ROOT_DIRECTORY = 1000;
constexpr int IDC_DATA_DIRECTORY = 1001;
constexpr int IDC_TEST_PICTURE_NAME = 1002;
constexpr int IDC_IMAGE_CACHE_SIZE = 1030;
constexpr int IDC_LASER_SIZE_X = 1031;
constexpr int IDC_LASER_SIZE_Y = 1032;
constexpr int IDC_PREVIEW_SHRINK = 1033;
constexpr int IDC_PLAYBACK_SPEED = 1034;
constexpr int IDC_AUTO_SAVE_INTERVAL = 1035;
constexpr int IDC_HARDWARE_ACCESS = 1053;
constexpr int IDC_FORCE_TEST_PICTURE = 1054;

// Reference image (143)
constexpr int IDC_REFERENCE_FIX = 1034;            // radio: mode 0
constexpr int IDC_REFERENCE_NUMBER = 1035;
constexpr int IDC_REFERENCE_RELATIVE = 1036;       // radio: mode 1
constexpr int IDC_REFERENCE_OFFSET = 1037;

// Add comment (144)
constexpr int IDC_COMMENT_TEXT = 1000;

// Picture export (146)
constexpr int IDC_EXPORT_START_PICTURE = 1000;
constexpr int IDC_EXPORT_STOP_PICTURE = 1001;
constexpr int IDC_EXPORT_CELL_IMAGE = 1042;
constexpr int IDC_EXPORT_LASER_IMAGE = 1043;
constexpr int IDC_EXPORT_DETECTION_IMAGE = 1044;
constexpr int IDC_EXPORT_X1 = 1045;
constexpr int IDC_EXPORT_Y1 = 1046;
constexpr int IDC_EXPORT_X2 = 1047;
constexpr int IDC_EXPORT_Y2 = 1048;
constexpr int IDC_EXPORT_PROGRESS = 1069;
constexpr int IDC_EXPORT_OK = 1070;                // exports, then closes with OK

// Data point view parameters (149)
constexpr int IDC_BRIGHT_SHIFT = 1000;
constexpr int IDC_SHOW_CELL_IMAGE = 1046;
constexpr int IDC_SHOW_LASER_IMAGE = 1047;
constexpr int IDC_SHOW_COMPARE_IMAGE = 1048;
constexpr int IDC_SHOW_DETECTION_IMAGE = 1049;
constexpr int IDC_SHOW_LASER_PATH = 1050;
constexpr int IDC_SHOW_REALIZED_PATH = 1051;
constexpr int IDC_SHOW_VIEWS_MARKED = 1052;
constexpr int IDC_STAY_ON_TOP = 1054;

// Data extraction (152)
constexpr int IDC_CELL_AREA = 1050;
constexpr int IDC_AXON_AREA = 1051;

// Beam guiding parameters (154)
constexpr int IDC_LASER_CELL_OVERLAP = 1000;
constexpr int IDC_HOP_TIME = 1001;
constexpr int IDC_SAMPLING_FREQUENCY = 1002;
constexpr int IDC_OFF_VOLTAGE_DAC0 = 1003;
constexpr int IDC_OFF_VOLTAGE_DAC2 = 1004;
constexpr int IDC_WOBBLE_X_FREQUENCY = 1005;
constexpr int IDC_WOBBLE_Y_FREQUENCY = 1006;
constexpr int IDC_SCAN_SPEED = 1007;
constexpr int IDC_WIGGLE_DAC0_FREQUENCY = 1008;    // anti hysteresis (continuous wiggle)
constexpr int IDC_WIGGLE_DAC0_AMPLITUDE = 1009;
constexpr int IDC_WIGGLE_DAC1_FREQUENCY = 1010;
constexpr int IDC_WIGGLE_DAC1_AMPLITUDE = 1011;
constexpr int IDC_WIGGLE_DAC2_FREQUENCY = 1012;
constexpr int IDC_WIGGLE_DAC2_AMPLITUDE = 1013;
constexpr int IDC_WIGGLE_DAC3_FREQUENCY = 1014;
constexpr int IDC_WIGGLE_DAC3_AMPLITUDE = 1015;
constexpr int IDC_DECAY_DAC0_FREQUENCY = 1016;     // linear decaying wiggle after hop
constexpr int IDC_DECAY_DAC0_AMPLITUDE = 1017;
constexpr int IDC_DECAY_DAC1_FREQUENCY = 1018;
constexpr int IDC_DECAY_DAC1_AMPLITUDE = 1019;
constexpr int IDC_DECAY_DAC2_FREQUENCY = 1020;
constexpr int IDC_DECAY_DAC2_AMPLITUDE = 1021;
constexpr int IDC_DECAY_DAC3_FREQUENCY = 1022;
constexpr int IDC_DECAY_DAC3_AMPLITUDE = 1023;
constexpr int IDC_DECAY_TIME = 1024;
constexpr int IDC_RESTING_TIME = 1025;             // hop to fixpoint
constexpr int IDC_FIXPOINT_DAC0_VOLTAGE = 1026;
constexpr int IDC_FIXPOINT_DAC1_VOLTAGE = 1027;
constexpr int IDC_FIXPOINT_DAC2_VOLTAGE = 1028;
constexpr int IDC_FIXPOINT_DAC3_VOLTAGE = 1029;
constexpr int IDC_SINUS_SWEEP = 1061;
constexpr int IDC_CONTINUOUS_WIGGLE = 1062;
constexpr int IDC_DECAYING_WIGGLE = 1063;
constexpr int IDC_HOP_TO_FIXPOINT = 1064;
constexpr int IDC_HOP_FOR_ONE_BEAM = 1065;
