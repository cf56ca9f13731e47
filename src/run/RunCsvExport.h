#pragma once
// A run's measurements as a CSV table (RFC 4180, UTF-8, CR LF, decimal point whatever the locale) for
// the analysis tools of the field: one row per data point with its number, times, beam, laser foci
// with their measurements, which pictures it has, and its comment.
//
// Columns: number, elapsed_s, time (ISO 8601, UTC), beam_on, foci, then for each focus slot k (foci in
// path order, as many slots as the data point with the most foci): focusk_number, focusk_kind
// (point | scanning), focusk_x_um, focusk_y_um, focusk_grown_distance_um, focusk_cell_area_um2,
// focusk_axon_area_um2; then cell_picture, laser_picture, detection_picture (1 or 0) and comment.
// An area that was never extracted is empty, as are the slots of foci a data point does not have.

#include "framework/String.h"

#include <string>

class CRunDoc;

// The table of every data point the run can load, in number order.
CString BuildMeasurementTable(CRunDoc& run);
// Writes the table to path (a temporary file renamed over it); false with the reason.
bool ExportMeasurements(CRunDoc& run, const std::string& path, std::string* reason = nullptr);
