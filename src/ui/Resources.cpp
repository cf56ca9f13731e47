/*
 * Builds the program's resource tables in code and hands them to the framework: the string table,
 * the main menu with its accelerators, the data point context menu and the main tool bar. Three
 * small helpers make menu items: a command, a separator and a popup that holds further items. The
 * tables are tied together by command ids. A command's prompt and tool tip come from the string
 * with its id, and the accelerators must match the shortcut texts written into the menu items.
 * MainFrm loads the tool bar and the status formats by the ids registered here.
 */
#include "ui/Resources.h"

namespace {

// A plain command item: the id routes the click and the text is the label, with "&" before the
// mnemonic letter and an optional "\t" followed by the shortcut shown at the right.
MenuItem Command(UINT id, const char* text)
{
    return MenuItem{id, text, {}};
}

// The separator is the empty item, with no id, no text and no sub-items; a popup also has id 0, so
// the two differ only in the text and items a popup is given.
MenuItem Separator()
{
    return MenuItem{};
}

// The item list is taken by value and moved into the popup, so nested lists written inline are not
// copied again.
MenuItem Popup(const char* text, std::vector<MenuItem> items)
{
    return MenuItem{0, text, std::move(items)};
}

// Every command that the menus and the tool bar offer has a string here under its id.
// IDR_MAINFRAME's "Morvax" is the main window's title, to which FWS_ADDTOTITLE in MainFrm adds the
// active document's name. AFX_IDS_IDLEMESSAGE is what the message pane shows when no prompt is up.
// A command string has the form "prompt\ntool tip": with CBRS_FLYBY and CBRS_TOOLTIPS set in
// MainFrm, the prompt goes to the status bar while the command is highlighted and the tip appears
// over its tool bar button.
void AddStringTable()
{
    // The document type strings hold the doc-template fields in MFC order, separated by "\n":
    // window title (empty here), document name, File New name, filter name, extension, registry
    // type id and registry type name. A data point file therefore ends in .ndp and a run file in
    // .run. Each status format must get as many arguments as it has conversions. The position
    // format takes two doubles, the region format six (X, Y, W, H, D, A) and the message format
    // one string, as MainFrm's initial texts supply. The four recent-file ids share one prompt.
    AfxAddStrings({
        {IDR_MAINFRAME, "Morvax"},
        {IDR_RUNFORTYPE, "\nRunForm\nRunFor\nRunFor Files (*.run)\n.run\nRunForm.Document\nRunFor Document"},
        {IDR_DATAPOINTTYPE, "\nData point\nndp\nData Point Files (*.ndp)\n.ndp\nDataPoint.Document\nDataPoint Document"},
        {IDR_TEXTTYPE, "\nUntitled\nTEXT Document\nText Files (*.txt)\n.txt\nTextFileType\nTEXT File Type\nTEXT\nText Files\n"},
        {IDS_MUTEX_NAME, "MorvaxMutex"},
        {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
        {AFX_IDS_IDLEMESSAGE, "Ready"},

        // Status bar panes: the texts give the panes their widths.
        {ID_INDICATOR_MESSAGE, "%s                                        "},
        {ID_INDICATOR_REGION, "X: %.1f Y: %.1f   W: %.1f H: %.1f    D: %.1f   A: %.1f                      "},
        {ID_INDICATOR_POSITION, "X: %.1f Y: %.1f                "},

        // Framework commands.
        {ID_FILE_NEW, "Create a new experimental run\nNew"},
        {ID_FILE_OPEN, "Open an existing run or data point\nOpen"},
        {ID_FILE_CLOSE, "Close the active document\nClose"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
        {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
        {ID_FILE_PRINT_DIRECT, "Print the active document on the current printer\nQuick Print"},
        {ID_FILE_SEND_MAIL, "Send the active document through electronic mail\nSend Mail"},
        {ID_FILE_MRU_FILE1, "Open this document"},
        {ID_FILE_MRU_FILE1 + 1, "Open this document"},
        {ID_FILE_MRU_FILE1 + 2, "Open this document"},
        {ID_FILE_MRU_FILE4, "Open this document"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_CONTEXT_HELP, "Display help for clicked on buttons, menus and windows\nHelp"},
        {ID_HELP_FINDER, "List Help topics\nHelp Topics"},
        {ID_HELP, "Display the user guide\nHelp"},
        {ID_DEFAULT_HELP, "Display the user guide\nHelp"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
        {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
        {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},

        // The system's commands.
        {ID_IMAGE_ACQUISITION, "Edit the acquisition parameters\nImage acquisition"},
        {ID_STORE_DATA_POINTS, "Write new data points to the run directory\nStore data points"},
        {ID_PLAY, "Start or stop recording\nPlay"},
        {ID_NEW_WINDOW, "Open another window on the data point\nNew Window"},
        {ID_ZOOM_IN, "Enlarge the picture\nZoom In"},
        {ID_ZOOM_OUT, "Reduce the picture\nZoom out"},
        {ID_NEW_LASER_FOCUS, "Place a new laser focus: click its position, then its direction\nNew laser focus"},
        {ID_MOVE_LASER_FOCUS, "Move a laser focus by dragging one of its handles\nMove laser focus"},
        {ID_LASER_PROPERTIES, "Edit the parameters of the clicked laser focus\nLaser properties"},
        {ID_DELETE_LASER_FOCUS, "Delete the clicked laser focus\nDelete laser focus"},
        {ID_LASER_ON, "Switch the laser beam on or off\nLaser on"},
        {ID_LASER_PATH_VISIBLE, "Show or hide the laser path\nLaser path visible"},
        {ID_LASER_IMAGE_VISIBLE, "Show or hide the laser picture\nLaser image visible"},
        {ID_CELL_IMAGE_VISIBLE, "Show or hide the cell picture\nCell image visible"},
        {ID_BEAM_ON_OFF, "Switch the laser beam on or off\nBeam on/off"},
        {ID_VIEWS_MARKED, "Mark what the other windows of the data point show\nViews marked"},
        {ID_COMPARE_VISIBLE, "Show or hide the reference picture\nCompare visible"},
        {ID_GUIDING_VISIBLE, "Show or hide the detection picture\nGuiding visible"},
        {ID_MICROSCOPE_LIGHT, "Switch the microscope light on or off\nMicroscope light"},
        {ID_GUIDING, "Edit the guiding method and the detection parameters\nGuiding"},
        {ID_GENERAL_PROPERTIES, "Edit the general properties\nGeneral properties"},
        {ID_REFERENCE_IMAGE, "Choose the reference picture\nReference Image"},
        {ID_VIEW_COMMENT, "Show the comments of the run\nComment"},
        {ID_REALIZED_LASER_PATH, "Show the laser paths of the other data points\nRealized laser path"},
        {ID_VIEW_LASER_PATH, "Show the laser path table of the run\nLaser Path"},
        {ID_PREVIEW, "Show or hide the preview window\nPreview"},
        {ID_ADD_SPLINE, "Add a control point to the drawn path of the clicked laser focus\nAdd spline"},
        {ID_DELETE_SPLINE, "Delete the clicked control point\nDelete Spline"},
        {ID_SAVE_AS_BMP, "Export pictures of the data points as BMP files\nSave As BMP"},
        {ID_SELECT_REGION, "Select a region of the picture\nSelect Region"},
        {ID_ELEMENTS_VISIBLE, "Choose what the data point window shows\nElements visible"},
        {ID_ADD_COMMENT, "Add a comment to the data point\nAdd Comment"},
        {ID_VIEW_MESSAGE, "Show the messages of the run\nMessage"},
        {ID_ONE_PICTURE, "Record one data point\nOne Picture"},
        {ID_DATA_EXTRACTION, "Choose the measurements extracted while guiding\nData extraction"},
        {ID_EXPORT_LASER_PATH, "Write the laser path table into the run directory\nExport Laser Path"},
        {ID_EXPORT_COMMENT, "Write the comments into the run directory\nExport Comment"},
        {ID_EXPORT_TIFF, "Write the run's pictures as OME-TIFF stacks for analysis tools\nExport pictures as TIFF"},
        {ID_EXPORT_CSV, "Write the run's measurements as a CSV table\nExport measurements as CSV"},
        {ID_BEAMSTOP_TEMPLATE, "Edit the parameters new laser foci start with\nBeamstop Template"},
        {ID_BEAM_GUIDING, "Edit the scanning waveform parameters\nBeam guiding"},
        {ID_CALIBRATE_LASER, "Run the laser calibration\nCalibrate laser"},
        {ID_CALC_DETECTION_IMAGE, "Compute the detection picture of the data point\nCalc Detection Image"},
        {ID_CALC_ALL_DETECTION_IMAGES, "Compute the detection pictures of all data points\nCalc all detection images"},
        {ID_MEASURE_DISTANCE, "Measure a distance on the picture\nMeasure Distance"},
        {ID_OPTIMIZE_CONTRAST, "Optimise the contrast of the picture\nOptimize Contrast"},
        {ID_TEST_RUN, "Take the pictures from a folder of stored pictures\nTest run"},
    });
}

// Builds the main frame's menu bar and its accelerator table, both under IDR_MAINFRAME.
void AddMainMenu()
{
    // The bar has eight popups in order: File, Edit, View, Acquisition, Laser, Configuration,
    // Window and Help. Some ids carry other labels in the context menu, e.g. "In" here is "Zoom
    // in" there. The prompt and the handler follow the id, not the label. In File, the "Recent
    // File" item carries ID_FILE_MRU_FILE1.
    AfxAddMenu({IDR_MAINFRAME,
                {
                    Popup("&File", {Command(ID_FILE_NEW, "&New\tCtrl+N"), Command(ID_FILE_OPEN, "&Open...\tCtrl+O"),
                                    Command(ID_FILE_CLOSE, "&Close"), Command(ID_FILE_SAVE, "&Save\tCtrl+S"),
                                    Command(ID_FILE_SAVE_AS, "Save &As..."), Separator(),
                                    Command(ID_EXPORT_LASER_PATH, "Export Laser Path"),
                                    Command(ID_EXPORT_COMMENT, "Export Comment"),
                                    Command(ID_EXPORT_TIFF, "Export pictures as TIFF..."),
                                    Command(ID_EXPORT_CSV, "Export measurements as CSV..."),
                                    Command(ID_SAVE_AS_BMP, "Save As &BMP...\tCtrl+B"), Separator(),
                                    Command(ID_FILE_PRINT, "&Print...\tCtrl+P"),
                                    Command(ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
                                    Command(ID_FILE_PRINT_SETUP, "P&rint Setup..."),
                                    Command(ID_FILE_SEND_MAIL, "Sen&d..."), Separator(),
                                    Command(ID_FILE_MRU_FILE1, "Recent File"), Separator(),
                                    Command(ID_APP_EXIT, "E&xit")}),
                    Popup("&Edit", {Command(ID_EDIT_CUT, "Cu&t\tCtrl+X"), Command(ID_EDIT_COPY, "&Copy\tCtrl+C"),
                                    Command(ID_EDIT_PASTE, "&Paste\tCtrl+V"),
                                    Command(ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A"), Separator(),
                                    Command(ID_ADD_COMMENT, "Add Comment")}),
                    Popup("&View", {Command(ID_VIEW_TOOLBAR, "&Toolbar"), Command(ID_VIEW_STATUS_BAR, "&Status Bar"),
                                    Separator(), Command(ID_VIEW_COMMENT, "Comment"),
                                    Command(ID_VIEW_MESSAGE, "Message"), Command(ID_VIEW_LASER_PATH, "Laser Path"),
                                    Command(ID_PREVIEW, "Preview"), Separator(), Command(ID_ZOOM_IN, "In"),
                                    Command(ID_ZOOM_OUT, "Out"), Separator(),
                                    Command(ID_CELL_IMAGE_VISIBLE, "Cell image visible"),
                                    Command(ID_LASER_IMAGE_VISIBLE, "Show laser image"),
                                    Command(ID_COMPARE_VISIBLE, "Compare visible"),
                                    Command(ID_GUIDING_VISIBLE, "Guiding visible"),
                                    Command(ID_LASER_PATH_VISIBLE, "Laser path visible"),
                                    Command(ID_REALIZED_LASER_PATH, "Realized laser path"),
                                    Command(ID_VIEWS_MARKED, "Views marked"),
                                    Command(ID_ELEMENTS_VISIBLE, "Elements visible...")}),
                    Popup("&Acquisition", {Command(ID_PLAY, "&Play\tF3"), Command(ID_ONE_PICTURE, "&One Picture\tF4"),
                                           Command(ID_TEST_RUN, "Test run"), Separator(),
                                           Command(ID_IMAGE_ACQUISITION, "Image acquisition"),
                                           Command(ID_CALIBRATE_LASER, "Calibrate laser")}),
                    Popup("&Laser", {Command(ID_NEW_LASER_FOCUS, "New laser focus"),
                                     Command(ID_MOVE_LASER_FOCUS, "Move laser focus"),
                                     Command(ID_LASER_PROPERTIES, "Laser properties"),
                                     Command(ID_DELETE_LASER_FOCUS, "Delete laser focus"), Separator(),
                                     Command(ID_ADD_SPLINE, "Add spline"), Command(ID_DELETE_SPLINE, "Delete Spline"),
                                     Separator(), Command(ID_LASER_ON, "Laser on"), Separator(),
                                     Command(ID_SELECT_REGION, "Select Region"),
                                     Command(ID_MEASURE_DISTANCE, "Measure Distance"), Separator(),
                                     Command(ID_CALC_DETECTION_IMAGE, "Calc Detection Image"),
                                     Command(ID_CALC_ALL_DETECTION_IMAGES, "Calc all detection images"),
                                     Command(ID_OPTIMIZE_CONTRAST, "Optimize Contrast")}),
                    Popup("&Configuration", {Command(ID_GENERAL_PROPERTIES, "General properties"),
                                             Command(ID_REFERENCE_IMAGE, "Reference Image"),
                                             Command(ID_GUIDING, "Guiding"),
                                             Command(ID_DATA_EXTRACTION, "Data extraction"),
                                             Command(ID_BEAMSTOP_TEMPLATE, "Beamstop Template"),
                                             Command(ID_BEAM_GUIDING, "Beam guiding")}),
                    Popup("&Window", {Command(ID_NEW_WINDOW, "&New Window"), Command(ID_WINDOW_CASCADE, "&Cascade"),
                                      Command(ID_WINDOW_TILE_HORZ, "&Tile"),
                                      Command(ID_WINDOW_ARRANGE, "&Arrange Icons")}),
                    Popup("&Help", {Command(ID_HELP_FINDER, "&Help Topics\tF1"),
                                    Command(ID_CONTEXT_HELP, "What's &This?\tShift+F1"), Separator(),
                                    Command(ID_APP_ABOUT, "&About Morvax...")}),
                }});
    // Each shortcut written after "\t" in the menu has its key here, and each key here is written
    // in the menu, thirteen in all. The menu text only shows the shortcut; this table is what
    // makes the key work, so changing one needs the same change in the other.
    AfxAddAccelerators({IDR_MAINFRAME,
                        {
                            {ID_PLAY, "F3"},
                            {ID_ONE_PICTURE, "F4"},
                            {ID_FILE_NEW, "Ctrl+N"},
                            {ID_FILE_OPEN, "Ctrl+O"},
                            {ID_FILE_SAVE, "Ctrl+S"},
                            {ID_FILE_PRINT, "Ctrl+P"},
                            {ID_SAVE_AS_BMP, "Ctrl+B"},
                            {ID_EDIT_CUT, "Ctrl+X"},
                            {ID_EDIT_COPY, "Ctrl+C"},
                            {ID_EDIT_PASTE, "Ctrl+V"},
                            {ID_EDIT_SELECT_ALL, "Ctrl+A"},
                            {ID_HELP_FINDER, "F1"},
                            {ID_CONTEXT_HELP, "Shift+F1"},
                        }});
}

// Builds the data point view's right-click menu under IDR_DATAPOINT_CONTEXT as a single popup.
void AddContextMenu()
{
    // Each of its eleven commands is also in the main menu with the same id, so it shares that
    // command's prompt and reaches the same handler. Only the labels differ, e.g. "Zoom in" here
    // against "In" in the View menu.
    AfxAddMenu({IDR_DATAPOINT_CONTEXT,
                {Popup("Data point", {Command(ID_ZOOM_IN, "Zoom in"), Command(ID_ZOOM_OUT, "Zoom out"),
                                      Command(ID_NEW_WINDOW, "New Window"), Separator(),
                                      Command(ID_NEW_LASER_FOCUS, "New laser focus"),
                                      Command(ID_ADD_SPLINE, "Add spline"),
                                      Command(ID_DELETE_LASER_FOCUS, "Delete laser focus"),
                                      Command(ID_DELETE_SPLINE, "Delete Spline"), Separator(),
                                      Command(ID_SELECT_REGION, "Select Region"),
                                      Command(ID_ADD_COMMENT, "Add Comment"),
                                      Command(ID_ELEMENTS_VISIBLE, "Elements visible..."),
                                      Command(ID_MEASURE_DISTANCE, "Measure Distance")})}});
}

// Builds the main tool bar, which MainFrm loads with LoadToolBar(IDR_MAINFRAME).
void AddToolBar()
{
    // Buttons are listed left to right, and each ID_SEPARATOR puts a gap between groups. A
    // button's tool tip is the part of its id's string after "\n". Among these tables,
    // ID_STORE_DATA_POINTS, ID_BEAM_ON_OFF and ID_MICROSCOPE_LIGHT are offered only here, by no
    // menu and no key; ID_BEAM_ON_OFF shares its prompt with the Laser menu's ID_LASER_ON.
    AfxAddToolBar({IDR_MAINFRAME,
                   {ID_NEW_WINDOW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR,
                    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR,
                    ID_FILE_PRINT, ID_SEPARATOR,
                    ID_APP_ABOUT, ID_CONTEXT_HELP, ID_SEPARATOR,
                    ID_ZOOM_IN, ID_ZOOM_OUT, ID_SELECT_REGION, ID_SEPARATOR,
                    ID_IMAGE_ACQUISITION, ID_GUIDING, ID_SEPARATOR,
                    ID_STORE_DATA_POINTS, ID_PLAY, ID_ONE_PICTURE, ID_SEPARATOR,
                    ID_BEAM_ON_OFF, ID_MICROSCOPE_LIGHT, ID_CALC_DETECTION_IMAGE, ID_CALC_ALL_DETECTION_IMAGES, ID_SEPARATOR,
                    ID_CELL_IMAGE_VISIBLE, ID_LASER_PATH_VISIBLE, ID_LASER_IMAGE_VISIBLE}});
}

// The object is built during this unit's static initialisation and passes RegisterMorvaxResources
// to CResourceRegistration. Being in the anonymous namespace, it cannot be reached from other
// files.
const CResourceRegistration s_registration(&RegisterMorvaxResources);

}  // namespace

// Adds the strings first, then the two menus with the accelerators, then the tool bar; each
// builder writes only the tables under its own resource ids.
void RegisterMorvaxResources()
{
    AddStringTable();
    AddMainMenu();
    AddContextMenu();
    AddToolBar();
}
