#include "run/RunTiffExport.h"

#include "platform/FileSystem.h"
#include "run/RunDoc.h"

#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <memory>
#include <optional>
#include <set>
#include <unistd.h>

namespace {

// Tags and their values of one page, generously: the file size estimate must never fall short.
constexpr uint64_t kPageOverheadBytes = 1024;
constexpr uint64_t kHeaderBytes = 16;
constexpr uint64_t kClassicTiffLimit = uint64_t{1} << 32;

// The planes of one file: data points whose pictures of one kind share size, depth and scale.
struct Stack {
    PictureKind kind = PictureKind::Cell;
    CSize size;
    BYTE depth = 16;
    CSize scaleNm;  // nm per pixel in x and y
    std::vector<CDataPointDoc*> dataPoints;
    std::string name;

    bool Holds(const CDataPointDoc::StoredPicture& picture, CSize scale) const
    {
        return picture.size == size && picture.depth == depth && scale == scaleNm;
    }
    uint64_t RowBytes() const { return depth == 1 ? (uint64_t(size.cx) + 7) / 8 : uint64_t(size.cx) * (depth / 8); }
    uint64_t BytesPerPlane() const { return RowBytes() * uint64_t(size.cy); }
};

std::string JoinPath(const std::string& directory, const std::string& name)
{
    return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The data points of from..to that have a picture of kind, grouped into files: the first picture's
// size (as its file gives it), depth and scale make the main file, every other combination a file
// named after its size. Pictures whose files cannot be read are noted in missing.
std::vector<Stack> PlanStacks(CRunDoc& run, PictureKind kind, const TiffExportRequest& request,
                              std::vector<MissingPicture>& missing)
{
    std::vector<Stack> stacks;
    std::set<std::string> names;
    const int last = std::min(request.to, run.GetDataPointCount());
    for (int n = std::max(request.from, 1); n <= last; ++n) {
        CDataPointDoc* dp = nullptr;
        if (!run.GetDataPoint(n, dp)) continue;
        CDataPointDoc::StoredPicture picture = dp->GetStoredPicture(kind);
        if (!picture.stored) continue;
        CString why;
        if (!dp->ReadStoredPictureSize(kind, picture.size, &why)) {
            missing.push_back({n, picture.path, why});
            continue;
        }
        const CSize scale = dp->GetPixelScaleNm(kind);
        auto stack =
            std::find_if(stacks.begin(), stacks.end(), [&](const Stack& s) { return s.Holds(picture, scale); });
        if (stack == stacks.end()) {
            Stack added{kind, picture.size, picture.depth, scale, {}, {}};
            const CString size = Format("%ldx%ld", long(picture.size.cx), long(picture.size.cy));
            std::string name = PictureKindName(kind);
            if (!stacks.empty()) name += "_" + size;
            for (int k = 2; names.count(name); ++k) name = Format("%s_%s_%d", PictureKindName(kind), size.c_str(), k);
            names.insert(name);
            added.name = name + (request.imagej ? ".tif" : ".ome.tif");
            stacks.push_back(std::move(added));
            stack = stacks.end() - 1;
        }
        stack->dataPoints.push_back(dp);
    }
    return stacks;
}

CString Micrometres(LONG nm)
{
    return FormatFixed(nm / 1000.0, 3);
}

// The seconds between consecutive planes when they are all the same; none for a single plane or an
// irregular cycle (skipped cycles, a store cycle that changed).
std::optional<int64_t> RegularInterval(const Stack& stack)
{
    const std::vector<CDataPointDoc*>& planes = stack.dataPoints;
    if (planes.size() < 2) return std::nullopt;
    auto step = [&planes](size_t t) {
        return planes[t]->m_Elapsed.GetTotalSeconds() - planes[t - 1]->m_Elapsed.GetTotalSeconds();
    };
    const int64_t interval = step(1);
    for (size_t t = 2; t < planes.size(); ++t)
        if (step(t) != interval) return std::nullopt;
    if (interval <= 0) return std::nullopt;
    return interval;
}

// The OME-XML of a stack: one image, its pixels with the physical pixel size, one plane per data
// point with its time since the run start and a map annotation holding its data point number.
std::string OmeXml(const Stack& stack, const CTime& runStart)
{
    static const char* const kPixelTypes[] = {"bit", "uint8", "uint16"};
    const char* type = kPixelTypes[stack.depth == 1 ? 0 : stack.depth == 8 ? 1 : 2];
    const size_t planes = stack.dataPoints.size();
    const char* kind = PictureKindName(stack.kind);

    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<OME xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.openmicroscopy.org/Schemas/OME/2016-06 "
        "http://www.openmicroscopy.org/Schemas/OME/2016-06/ome.xsd\" Creator=\"Morvax\">\n";
    xml += Format("<Image ID=\"Image:0\" Name=\"%s\">\n", kind);
    xml += "<AcquisitionDate>" + runStart.FormatIsoUtc() + "</AcquisitionDate>\n";
    xml += Format("<Pixels ID=\"Pixels:0\" DimensionOrder=\"XYZCT\" Type=\"%s\" SignificantBits=\"%d\" "
                  "SizeX=\"%ld\" SizeY=\"%ld\" SizeZ=\"1\" SizeC=\"1\" SizeT=\"%zu\" ",
                  type, stack.depth, long(stack.size.cx), long(stack.size.cy), planes);
    xml += "PhysicalSizeX=\"" + Micrometres(stack.scaleNm.cx) + "\" PhysicalSizeXUnit=\"\xC2\xB5m\" PhysicalSizeY=\"" +
           Micrometres(stack.scaleNm.cy) + "\" PhysicalSizeYUnit=\"\xC2\xB5m\"";
    if (const std::optional<int64_t> interval = RegularInterval(stack))
        xml += Format(" TimeIncrement=\"%lld\" TimeIncrementUnit=\"s\"", static_cast<long long>(*interval));
    xml += ">\n";
    xml += Format("<Channel ID=\"Channel:0:0\" Name=\"%s\" SamplesPerPixel=\"1\"/>\n", kind);
    xml += Format("<TiffData IFD=\"0\" PlaneCount=\"%zu\"/>\n", planes);
    for (size_t t = 0; t < planes; ++t) {
        const CDataPointDoc& dp = *stack.dataPoints[t];
        xml += Format("<Plane TheZ=\"0\" TheC=\"0\" TheT=\"%zu\" DeltaT=\"%lld\" DeltaTUnit=\"s\">"
                      "<AnnotationRef ID=\"Annotation:DataPoint%u\"/></Plane>\n",
                      t, static_cast<long long>(dp.m_Elapsed.GetTotalSeconds()), unsigned(dp.m_Number));
    }
    xml += "</Pixels>\n</Image>\n<StructuredAnnotations>\n";
    for (const CDataPointDoc* dp : stack.dataPoints)
        xml += Format("<MapAnnotation ID=\"Annotation:DataPoint%u\" Namespace=\"morvax.org/datapoint\">"
                      "<Value><M K=\"DataPoint\">%u</M></Value></MapAnnotation>\n",
                      unsigned(dp->m_Number), unsigned(dp->m_Number));
    xml += "</StructuredAnnotations>\n</OME>\n";
    return xml;
}

// ImageJ's description of a stack: its planes are frames (time points) with their interval, and the
// resolution tags give pixels per micrometre.
std::string ImageJDescription(const Stack& stack)
{
    const size_t planes = stack.dataPoints.size();
    std::string text = "ImageJ=1.11a\n";
    if (planes > 1) text += Format("images=%zu\nframes=%zu\n", planes, planes);
    text += "unit=micron\n";
    if (const std::optional<int64_t> interval = RegularInterval(stack))
        text += Format("finterval=%lld\n", static_cast<long long>(*interval));
    if (planes > 1) text += "loop=false\n";
    return text;
}

// A picture's rows as TIFF stores them: bit planes packed with the leftmost pixel in the high bit,
// the padding bits after the last pixel of a row cleared.
const void* PageBytes(const CImage& image, const Stack& stack, std::vector<uint8_t>& packed)
{
    if (image.Depth() == 16) return image.Buffer16();
    if (image.Depth() == 8) return image.Buffer8();
    const size_t rowBytes = stack.RowBytes();
    const uint8_t lastByteMask = static_cast<uint8_t>(image.Width() % 8 ? 0xFF00u >> (image.Width() % 8) : 0xFFu);
    packed.assign(rowBytes * image.Height(), 0);
    for (UINT y = 0; y < image.Height(); ++y) {
        const DWORD* words = image.BitBuffer() + size_t(y) * image.WordsPerRow();
        uint8_t* row = packed.data() + rowBytes * y;
        for (size_t i = 0; i < rowBytes; ++i) {
            const uint8_t lsbFirst = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
            uint8_t msbFirst = 0;
            for (int b = 0; b < 8; ++b)
                if (lsbFirst & (1u << b)) msbFirst |= static_cast<uint8_t>(0x80u >> b);
            row[i] = msbFirst;
        }
        if (rowBytes > 0) row[rowBytes - 1] &= lastByteMask;
    }
    return packed.data();
}

int KeepTiffError(TIFF*, void* message, const char* module, const char* format, va_list args)
{
    auto* text = static_cast<std::string*>(message);
    if (text->empty()) *text = (module ? CString(module) + ": " : CString()) + FormatV(format, args);
    return 1;
}

int IgnoreTiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// libtiff on file (its temporary name), from its start, in mode; errors go to tiffError.
Tiff OpenTiff(ReplacingFile& file, const char* mode, std::string& tiffError)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepTiffError, &tiffError);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreTiffWarning, nullptr);
    // libtiff closes the descriptor it is given: it gets its own.
    const int fd = ::dup(file.Descriptor());
    if (fd < 0) return nullptr;
    TIFF* tif = ::lseek(fd, 0, SEEK_SET) == 0 ? TIFFFdOpenExt(fd, file.Path().c_str(), mode, options.get()) : nullptr;
    if (!tif) ::close(fd);
    return Tiff(tif);
}

enum class StackOutcome { Written, Cancelled, Failed };

// Writes the stack into file (its temporary name) with description on the first page; step is
// called after each plane.
StackOutcome WriteStack(const Stack& stack, const std::string& description, bool imagej, ReplacingFile& file,
                        const std::function<bool()>& step, std::string& error)
{
    const bool big =
        NeedsBigTiff(EstimatedTiffFileSize(stack.dataPoints.size(), stack.BytesPerPlane(), description.size()));
    std::string tiffError;
    auto failed = [&](const std::string& what) {
        error = file.Path() + ": " + what + (tiffError.empty() ? "" : " (" + tiffError + ")");
        return StackOutcome::Failed;
    };

    // First every page's directory, the place of its pixels left open ...
    Tiff tif = OpenTiff(file, big ? "w8" : "w", tiffError);
    if (!tif) return failed("cannot be written");
    // ImageJ takes pixels per micrometre without a unit, the other readers pixels per centimetre.
    const double nmPerUnit = imagej ? 1e3 : 1e7;
    const float xResolution = float(nmPerUnit / std::max<LONG>(stack.scaleNm.cx, 1));
    const float yResolution = float(nmPerUnit / std::max<LONG>(stack.scaleNm.cy, 1));
    const uint16_t pages = static_cast<uint16_t>(std::min<size_t>(stack.dataPoints.size(), 0xFFFF));
    for (size_t page = 0; page < stack.dataPoints.size(); ++page) {
        TIFF* t = tif.get();
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(stack.size.cx));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(stack.size.cy));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(stack.depth));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(stack.size.cy));
        TIFFSetField(t, TIFFTAG_XRESOLUTION, xResolution);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, yResolution);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, imagej ? RESUNIT_NONE : RESUNIT_CENTIMETER);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(page), pages);
        TIFFSetField(t, TIFFTAG_SOFTWARE, "Morvax");
        if (page == 0) TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, description.c_str());
        if (!TIFFDeferStrileArrayWriting(t) || !TIFFWriteCheck(t, 0, "WriteStack") || !TIFFWriteDirectory(t))
            return failed("cannot be written");
    }
    tif.reset();
    if (!tiffError.empty()) return failed("cannot be written");

    // ... then the planes, one right after the other: ImageJ reads a stack as one block of pixels.
    tif = OpenTiff(file, "r+", tiffError);
    if (!tif) return failed("cannot be written");
    std::vector<uint8_t> packed;
    for (size_t page = 0; page < stack.dataPoints.size(); ++page) {
        const CDataPointDoc& dp = *stack.dataPoints[page];
        CString why;
        const std::unique_ptr<CImage> image = dp.ReadStoredPicture(stack.kind, &why);
        // The file changed since its header was read: a plane of another size cannot go in.
        if (image && (LONG(image->Width()) != stack.size.cx || LONG(image->Height()) != stack.size.cy)) {
            why = Format("%ux%u pixels instead of %ldx%ld", image->Width(), image->Height(), long(stack.size.cx),
                         long(stack.size.cy));
        }
        if (!image || !why.empty()) {
            error = dp.GetStoredPicture(stack.kind).path + ": " + why;
            return StackOutcome::Failed;
        }
        TIFF* t = tif.get();
        // Uncompressed pixels in the machine's byte order (libtiff writes that order) go to disk as they are.
        const tmsize_t bytes = static_cast<tmsize_t>(stack.BytesPerPlane());
        if (!TIFFSetDirectory(t, static_cast<tdir_t>(page)) ||
            TIFFWriteRawStrip(t, 0, const_cast<void*>(PageBytes(*image, stack, packed)), bytes) != bytes ||
            !TIFFForceStrileArrayWriting(t))
            return failed("cannot be written");
        if (!step()) return StackOutcome::Cancelled;
    }
    if (!TIFFFlush(tif.get())) return failed("cannot be written");
    tif.reset();
    return tiffError.empty() ? StackOutcome::Written : failed("cannot be written");
}

}  // namespace

const char* PictureKindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Cell: return "Cell";
    case PictureKind::Laser: return "Laser";
    case PictureKind::Cone: break;
    }
    return "Detection";
}

bool PictureKindFromName(const std::string& name, PictureKind& kind)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "cell") kind = PictureKind::Cell;
    else if (lower == "laser") kind = PictureKind::Laser;
    else if (lower == "detection" || lower == "cone") kind = PictureKind::Cone;
    else return false;
    return true;
}

uint64_t EstimatedTiffFileSize(uint64_t planes, uint64_t bytesPerPlane, uint64_t descriptionBytes)
{
    return kHeaderBytes + planes * (bytesPerPlane + kPageOverheadBytes) + descriptionBytes;
}

bool NeedsBigTiff(uint64_t estimatedFileSize)
{
    return estimatedFileSize >= kClassicTiffLimit;
}

std::string MissingPicturesText(const std::vector<MissingPicture>& missing)
{
    if (missing.empty()) return {};
    std::vector<int> numbers;
    for (const MissingPicture& picture : missing)
        if (std::find(numbers.begin(), numbers.end(), picture.number) == numbers.end()) numbers.push_back(picture.number);
    std::sort(numbers.begin(), numbers.end());
    std::string list;
    for (int number : numbers) list += (list.empty() ? "" : ", ") + std::to_string(number);
    return Format("%s: %s; %zu %s left out (data point%s %s)", missing.front().path.c_str(),
                  missing.front().why.c_str(), missing.size(), missing.size() == 1 ? "picture" : "pictures",
                  numbers.size() == 1 ? "" : "s", list.c_str());
}

TiffExportResult ExportRunAsTiff(CRunDoc& run, const TiffExportRequest& request, const TiffExportProgress& progress)
{
    TiffExportResult result;
    std::string reason;
    if (!MakeDirectories(request.directory, &reason)) {
        result.error = request.directory + ": " + reason;
        return result;
    }

    std::vector<Stack> stacks;
    for (PictureKind kind : request.kinds)
        for (Stack& stack : PlanStacks(run, kind, request, result.missing)) stacks.push_back(std::move(stack));
    int total = 0;
    for (const Stack& stack : stacks) total += static_cast<int>(stack.dataPoints.size());

    // Every file stays under its temporary name until all are complete.
    std::vector<ReplacingFile> files;
    int done = 0;
    const std::function<bool()> step = [&] { return !progress || progress(++done, total); };
    for (const Stack& stack : stacks) {
        ReplacingFile file;
        const std::string path = JoinPath(request.directory, stack.name);
        if (!file.Create(path, &reason)) {
            result.error = path + ": " + reason;
            return result;
        }
        const std::string description = request.imagej ? ImageJDescription(stack) : OmeXml(stack, run.m_RunStart);
        switch (WriteStack(stack, description, request.imagej, file, step, result.error)) {
        case StackOutcome::Written: break;
        case StackOutcome::Cancelled: result.cancelled = true; return result;
        case StackOutcome::Failed: return result;
        }
        files.push_back(std::move(file));
    }
    for (ReplacingFile& file : files) {
        if (!file.Commit(&reason)) {
            result.error = file.Path() + ": " + reason;
            return result;
        }
        result.files.push_back(file.Path());
    }
    return result;
}
