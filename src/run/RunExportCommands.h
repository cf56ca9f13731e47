#pragma once
// The run window's exports for analysis tools: the pictures as OME-TIFF stacks into a folder the
// user picks (with progress and Cancel) and the measurements as a CSV file the user names. Failures
// are reported through the host.

#include "framework/String.h"

class CRunDoc;

void ExportRunPicturesAsTiff(CRunDoc& run);
void ExportRunMeasurementsAsCsv(CRunDoc& run);
