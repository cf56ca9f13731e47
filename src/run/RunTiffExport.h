#pragma once
// A run's pictures as OME-TIFF stacks for the analysis tools of the field: one multi-page file per
// picture kind (cell, laser, detection) with one plane per data point that has the picture, in number
// order, pixels as stored (16, 8 or 1 bit). The OME-XML of the first page gives the pixel size in µm,
// each plane's time since the run start and its data point number; the resolution tags repeat the
// pixel size. Pictures of another size or scale than the first go into a file of their own, never
// rescaled. Files are written under temporary names and renamed only when all are complete.

#include "datapoint/DataPointDoc.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CRunDoc;

struct TiffExportRequest {
    std::string directory;  // where the files go; made when missing
    std::vector<PictureKind> kinds{PictureKind::Cell, PictureKind::Laser, PictureKind::Cone};
    int from = 1;           // data point numbers, both included
    int to = INT_MAX;
};

struct TiffExportResult {
    bool cancelled = false;
    std::string error;               // empty on success (and when cancelled)
    std::vector<std::string> files;  // the files written, in kind order
    bool Succeeded() const { return !cancelled && error.empty(); }
};

// Told after each plane: planes written so far and in all; false cancels the export.
using TiffExportProgress = std::function<bool(int done, int total)>;

// Writes the stacks of the data points from..to that the run can load. Nothing is left behind when
// the export fails or is cancelled; a kind without pictures writes no file.
TiffExportResult ExportRunAsTiff(CRunDoc& run, const TiffExportRequest& request,
                                 const TiffExportProgress& progress = {});

// The name of a picture kind in file names and the OME-XML ("Cell", "Laser", "Detection").
const char* PictureKindName(PictureKind kind);
// The kind of a name (case ignored; "cone" is the detection picture too); false when unknown.
bool PictureKindFromName(const std::string& name, PictureKind& kind);

// The size a stack file will have at most: pixel bytes, per-page tags and the OME-XML.
uint64_t EstimatedTiffFileSize(uint64_t planes, uint64_t bytesPerPlane, uint64_t descriptionBytes);
// Classic TIFF addresses its file with 32-bit offsets: a larger file must be a BigTIFF.
bool NeedsBigTiff(uint64_t estimatedFileSize);
