#pragma once
// A run's pictures as OME-TIFF stacks for the analysis tools of the field: one multi-page file per
// picture kind (cell, laser, detection) with one plane per data point that has the picture, in number
// order, pixels as stored (16, 8 or 1 bit). The OME-XML of the first page gives the pixel size in µm,
// each plane's time since the run start (and the interval, when the cycle was regular) and its data
// point number; the resolution tags repeat the pixel size. Pictures of another size (as their files
// give it) or scale than the first go into a file of their own, never rescaled; a picture whose file
// is missing or unreadable is left out and reported. For image analysis programs without an OME
// reader the stacks can be ImageJ hyperstacks instead: frames, their interval and the µm scale in the
// ImageJ description. The directories come first in a file and the planes follow each other, as
// ImageJ reads a stack. Files are written under temporary names and renamed only when all are
// complete.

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
    bool imagej = false;    // ImageJ hyperstacks (".tif") instead of OME-TIFF (".ome.tif")
};

// A stored picture left out of the export: its file is missing or cannot be read.
struct MissingPicture {
    int number = 0;  // of its data point
    std::string path;
    std::string why;
};

struct TiffExportResult {
    bool cancelled = false;
    std::string error;               // empty on success (and when cancelled)
    std::vector<std::string> files;  // the files written, in kind order
    std::vector<MissingPicture> missing;
    bool Succeeded() const { return !cancelled && error.empty(); }
};

// One line on the pictures left out: the first one's file and reason, and the data points they
// belong to; empty when none was.
std::string MissingPicturesText(const std::vector<MissingPicture>& missing);

// Told after each plane: planes written so far and in all; false cancels the export.
using TiffExportProgress = std::function<bool(int done, int total)>;

// Writes the stacks of the data points from..to that the run can load. Nothing is left behind when
// the export fails or is cancelled; a kind without pictures writes no file; the output directory is
// made with its missing parents.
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
