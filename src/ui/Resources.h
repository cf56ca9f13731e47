#pragma once
// The system's resource tables: the string table (titles, document types, status bar formats,
// command prompts and tool tips as "prompt\ntool tip"), the menu bar and accelerators of the main
// frame, the tool bar, the data point view's context menu and the status bar indicators. They
// are registered with the framework when the program starts.

#include "resource/Resource.h"

#include <array>

// Status bar panes of the main frame, in order: the message pane, then messages, region values
// and mouse position.
inline constexpr std::array<UINT, 4> kStatusIndicators = {ID_SEPARATOR, ID_INDICATOR_MESSAGE, ID_INDICATOR_REGION,
                                                          ID_INDICATOR_POSITION};

// Registers the tables (done once by a static object; callable again, it only overwrites).
void RegisterMorvaxResources();
