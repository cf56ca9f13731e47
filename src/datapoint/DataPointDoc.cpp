/*
 * Keeps one data point's record and its three pictures, writes them to disk and reads them back. A
 * data point made from acquisition parameters starts with empty 16-bit pictures. SaveImages writes
 * the picture files and sets each picture's stored flag and bit depth, and Save then writes the
 * .ndp record through Serialize. Load reads the record and drops the pictures, so the Get*Image
 * methods read them back from files named by GetStoredPicture in GetDirectory(). The stored flags
 * and bit depths choose between BMP and TGA names both when writing and when reading, so the two
 * sides must agree.
 */
#include "datapoint/DataPointDoc.h"

#include "datapoint/CommentDlg.h"
#include "datapoint/DataPointRun.h"
#include "framework/Archive.h"
#include "framework/ArchiveFile.h"
#include "framework/Host.h"
#include "framework/WinApp.h"
#include "imaging/Numerics.h"
#include "platform/FileSystem.h"
#include "resource/MessagePane.h"
#include "resource/Resource.h"

#include <algorithm>

IMPLEMENT_SERIAL(CDataPointDoc, CDocument, 1)

CString UsableDirectory(const CString& directory)
{
    // Every backslash becomes a slash, so "C:\run\" becomes "C:/run/"; forward slashes are left as
    // they are.
    CString usable = directory;
    std::replace(usable.begin(), usable.end(), '\\', '/');
    return usable;
}

namespace {

// A zero scale (from a damaged parameter record) divides as 1 instead of by zero.
int64_t Divisor(int64_t scale)
{
    return scale != 0 ? scale : 1;
}

// The bit depth is written and read only when the flag is set, so loading an unstored picture
// leaves its bits field at the value it already had.
void SerializeStoredPicture(CArchive& ar, bool& stored, WORD& bits)
{
    if (ar.IsStoring()) {
        ar.WriteYesNo(stored);
        if (stored) ar << bits;
    } else {
        stored = ar.ReadYesNo();
        if (stored) ar >> bits;
    }
}

// A size from the parameters as a picture size (a damaged record may give a negative one).
UINT PictureSide(LONG side)
{
    // For example, -5 gives 0 and 640 gives 640.
    return side > 0 ? static_cast<UINT>(side) : 0;
}

}  // namespace

// m_Time is declared before m_LastAccess, so both get the same construction time.
CDataPointDoc::CDataPointDoc() : m_Time(CTime::GetCurrentTime()), m_LastAccess(m_Time)
{
}

// Delegates to the default constructor so the times are set; the pictures are sized from m_Params,
// so it must be assigned first.
CDataPointDoc::CDataPointDoc(const CAcquisitionParams& params) : CDataPointDoc()
{
    m_Params = params;
    const CSize cell = m_Params.CellImageSize();
    m_pCell = std::make_unique<CImage>(PictureSide(cell.cx), PictureSide(cell.cy), true, 16);
    if (m_Params.m_SeparateLaserImage) {
        const CSize laser = m_Params.LaserImageSize();
        m_pLaser = std::make_unique<CImage>(PictureSide(laser.cx), PictureSide(laser.cy), true, 16);
    }
}

// Lets the run drop its pointer to this data point before the pointer dangles.
CDataPointDoc::~CDataPointDoc()
{
    if (m_pRunDoc) m_pRunDoc->OnDataPointDestroyed(this);
}

// The reading branch must consume fields in exactly the order the storing branch writes them; a
// field added to one branch must be added to the other at the same place.
void CDataPointDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Directory << m_Number << m_Reserved << m_Time << m_Elapsed << m_Comment << m_Messages;
        ar.WriteYesNo(m_ImagesSaved);
        ar << m_PreviewShrink;
        SerializeStoredPicture(ar, m_CellStored, m_CellBits);
        SerializeStoredPicture(ar, m_LaserStored, m_LaserBits);
        SerializeStoredPicture(ar, m_ConeStored, m_ConeBits);
        ar.WriteYesNo(m_pLaserPath != nullptr);
        if (m_pLaserPath) m_pLaserPath->Serialize(ar);
        // A preview of a cell picture smaller than the shrink in one direction keeps its sizes, one of
        // them 0; reading such a record creates no preview.
        const bool preview = m_pPreview && m_pPreview->Depth() == 8;
        // Without an 8-bit preview both sizes are written as 0, which the reading branch treats as
        // no preview.
        ar << static_cast<DWORD>(preview ? m_pPreview->Width() : 0) << static_cast<DWORD>(preview ? m_pPreview->Height() : 0);
        // Pixel bytes follow only when there are any, and reading reads them only when both sizes
        // are above 0. These agree, because a zero in either size means a pixel count of 0.
        if (preview && m_pPreview->PixelCount() > 0) ar.Write(m_pPreview->Buffer8(), m_pPreview->PixelCount());
        ar << m_CellContrastLow << m_CellContrastHigh << m_LaserContrastLow << m_LaserContrastHigh;
        m_Params.Serialize(ar);
        return;
    }

    // A loaded record is never the active data point of a running acquisition.
    m_Active = false;
    ar >> m_Directory >> m_Number >> m_Reserved >> m_Time >> m_Elapsed >> m_Comment >> m_Messages;
    m_ImagesSaved = ar.ReadYesNo();
    ar >> m_PreviewShrink;
    SerializeStoredPicture(ar, m_CellStored, m_CellBits);
    SerializeStoredPicture(ar, m_LaserStored, m_LaserBits);
    SerializeStoredPicture(ar, m_ConeStored, m_ConeBits);
    // The pictures come through the cache from their files.
    m_pCell.reset();
    m_pLaser.reset();
    m_pCone.reset();
    m_pLaserPath.reset();
    if (ar.ReadYesNo()) {
        m_pLaserPath = std::make_unique<CBeamPath>();
        m_pLaserPath->Serialize(ar);
    }
    DWORD width = 0, height = 0;
    ar >> width >> height;
    m_pPreview.reset();
    if (width > 0 && height > 0) {
        // Width × height is widened to 64 bits first; two DWORD sizes such as 70000 × 70000 would
        // wrap in 32 bits.
        ar.Require(static_cast<uint64_t>(width) * height, 1, "preview pixels");
        auto preview = std::make_unique<CImage>(width, height, false, 8);
        ar.Read(preview->Buffer8(), preview->PixelCount());
        m_pPreview = std::move(preview);
    }
    ar >> m_CellContrastLow >> m_CellContrastHigh >> m_LaserContrastLow >> m_LaserContrastHigh;
    m_Params.Serialize(ar);
    // A cell binning outside what the camera offers marks a record whose parameters cannot be used.
    if (m_Params.m_CellBinning > 4 || m_Params.m_CellBinning < 1) m_Params = CAcquisitionParams();
}

CString CDataPointDoc::GetDataFileName(const CString& directory) const
{
    // The directory is joined without a separator, so it needs its trailing slash; number 7 gives
    // "Data0007.ndp".
    return directory + DataFileNameOf(m_Number);
}

CString CDataPointDoc::DataFileNameOf(int number)
{
    return Format("Data%04i.ndp", number);
}

CString CDataPointDoc::GetPictureFileName(const CString& directory, const char* picture, bool bmp) const
{
    // Number 12 gives "Cell0012.BMP" for an 8-bit or one-bit picture and "Cell0012.TGA" otherwise.
    return Format("%s%s%04i.%s", directory.c_str(), picture, m_Number, bmp ? "BMP" : "TGA");
}

bool CDataPointDoc::Save(const CString& directory)
{
    // m_Directory keeps the directory as given; only the file path uses the slash form.
    m_Directory = directory;
    const bool saved = StoreRecordFile("CDataPointDoc", "Save", GetDataFileName(UsableDirectory(directory)),
                                       [this](CArchive& ar) { Serialize(ar); });
    // The modified mark is cleared only when the file was written.
    SetModifiedFlag(!saved);
    return saved;
}

bool CDataPointDoc::Load(const CString& directory, int number)
{
    m_Directory = directory;
    // m_Number is set before the load because GetDataFileName builds the file name from it; a
    // successful load then overwrites it from the record.
    m_Number = static_cast<WORD>(number);
    const RecordFileStatus status =
        LoadRecordFile("CDataPointDoc", "Load", GetDataFileName(UsableDirectory(directory)),
                       [this](CArchive& ar) { Serialize(ar); }, false);
    // Only a refused record is reset. For any other failure status, such as a missing file, the
    // fields stay as they were apart from the directory and number.
    if (status == RecordFileStatus::BadRecord) {
        ResetRecord();  // nothing half read stays
        m_Directory = directory;
        m_Number = static_cast<WORD>(number);
    }
    return status == RecordFileStatus::Loaded;
}

// Restores the record fields to their header defaults. The pictures in memory and m_LastAccess are
// not touched.
void CDataPointDoc::ResetRecord()
{
    m_Directory.clear();
    m_Number = m_Reserved = 0;
    m_Time = CTime::GetCurrentTime();
    m_Elapsed = CTimeSpan();
    m_Comment.clear();
    m_Messages.clear();
    m_ImagesSaved = m_CellStored = m_LaserStored = m_ConeStored = false;
    m_PreviewShrink = 1;
    m_CellBits = m_LaserBits = m_ConeBits = 16;
    m_pLaserPath.reset();
    m_pPreview.reset();
    m_CellContrastLow = m_CellContrastHigh = m_LaserContrastLow = m_LaserContrastHigh = 0;
    m_Params = CAcquisitionParams();
}

bool CDataPointDoc::WritePicture(const CImage& image, const CString& path, bool bmp)
{
    CString why;
    if (bmp ? image.WriteBMP(path, CRect(), &why) : image.WriteTGA(path, &why)) return true;
    // The reason the writer gives is kept in the message log, which also marks the record changed.
    AddMessage(FileErrorText("CDataPointDoc", "SaveImages", path, why));
    return false;
}

void CDataPointDoc::ReduceLaserImage()
{
    // Acts only on a 16-bit laser picture, so a second call after reduction does nothing;
    // SaveImages relies on this when it calls it twice.
    if (!m_pLaser || m_pLaser->Depth() != 16) return;
    // A picture without contrast range keeps its high bytes instead.
    if (!m_Params.m_LaserOptimizeContrast ||
        !m_pLaser->ContrastTo8(m_Params.m_LaserContrast, m_LaserContrastLow, m_LaserContrastHigh))
        m_pLaser->ConvertTo8();
}

void CDataPointDoc::SaveImages(const CString& directory)
{
    const CString dir = UsableDirectory(directory);
    uint64_t bytesFree = 0;
    // kMinimumFreeSpace is 100000000 bytes. On this early return m_Directory, the stored flags and
    // m_ImagesSaved stay unchanged.
    if (!FreeDiskSpace(dir, bytesFree) || bytesFree < kMinimumFreeSpace) {
        AddMessage("Out of disk space");
        return;
    }
    m_Directory = directory;

    if (m_pCell) {
        // A storage depth of 8 gives an 8-bit BMP. A failed write leaves m_CellStored and
        // m_CellBits as they were.
        if (m_pCell->StorageDepth() == 8) {
            if (m_Params.m_CellOptimizeContrast)
                m_pCell->ContrastTo8(m_Params.m_CellContrast, m_CellContrastLow, m_CellContrastHigh);
            // A 16-bit picture is written with the high byte of each value.
            if (WritePicture(*m_pCell, GetPictureFileName(dir, "Cell", true), true)) {
                m_CellStored = true;
                m_CellBits = 8;
            }
        } else if (WritePicture(*m_pCell, GetPictureFileName(dir, "Cell", false), false)) {
            m_CellStored = true;
            m_CellBits = 16;
        }
    }

    if (m_pLaser) {
        if (m_pLaser->StorageDepth() == 8) {
            ReduceLaserImage();
            if (WritePicture(*m_pLaser, GetPictureFileName(dir, "Laser", true), true)) {
                m_LaserStored = true;
                m_LaserBits = 8;
            }
        } else if (WritePicture(*m_pLaser, GetPictureFileName(dir, "Laser", false), false)) {
            m_LaserStored = true;
            m_LaserBits = 16;
        }
    }

    // Gets the raw directory, because SaveConeImage converts it itself.
    SaveConeImage(directory);
    // Set even when some picture files failed to write; only the per-picture flags record which
    // files exist.
    m_ImagesSaved = true;

    // The pictures in memory are reduced for display.
    if (m_Params.m_CellOptimizeContrast && m_pCell)
        m_pCell->ContrastTo8(m_Params.m_CellContrast, m_CellContrastLow, m_CellContrastHigh);
    ReduceLaserImage();
}

void CDataPointDoc::SaveConeImage(const CString& directory)
{
    if (!m_pCone) return;
    const CString dir = UsableDirectory(directory);
    // A storage depth of 1 gives a one-bit BMP (converted first); any other depth is written as a
    // 16-bit TGA.
    const bool binary = m_pCone->StorageDepth() == 1;
    if (binary) m_pCone->ConvertToBinary();
    if (WritePicture(*m_pCone, GetPictureFileName(dir, "Cone", binary), binary)) {
        m_ConeStored = true;
        m_ConeBits = binary ? 1 : 16;
    }
}

// Applies the laser and cone reductions that SaveImages makes, without writing files; the cell
// picture is left as it is.
void CDataPointDoc::PrepareImages()
{
    ReduceLaserImage();
    if (m_pCone && m_pCone->StorageDepth() == 1) m_pCone->ConvertToBinary();
}

CDataPointDoc::StoredPicture CDataPointDoc::GetStoredPicture(PictureKind kind) const
{
    StoredPicture picture;
    switch (kind) {
    case PictureKind::Cell:
        picture.stored = m_CellStored;
        // Any bits value other than 8 is read as 16, and for the cone any value other than 1 is
        // read as 16.
        picture.depth = m_CellBits == 8 ? 8 : 16;
        picture.size = GetImageSize();
        break;
    case PictureKind::Laser:
        picture.stored = m_LaserStored;
        picture.depth = m_LaserBits == 8 ? 8 : 16;
        picture.size = m_Params.LaserImageSize();
        break;
    case PictureKind::Cone:
        picture.stored = m_ConeStored;
        picture.depth = m_ConeBits == 1 ? 1 : 16;
        picture.size = GetImageSize();
        break;
    }
    // Indexed by the PictureKind value, so the order must follow the enum (Cell, Laser, Cone).
    static const char* const kNames[] = {"Cell", "Laser", "Cone"};
    if (picture.stored)
        picture.path = GetPictureFileName(GetDirectory(), kNames[static_cast<int>(kind)], picture.depth != 16);
    return picture;
}

std::unique_ptr<CImage> CDataPointDoc::ReadStoredPicture(PictureKind kind, CString* why) const
{
    const StoredPicture picture = GetStoredPicture(kind);
    if (!picture.stored) {
        if (why) *why = "no picture stored";
        return nullptr;
    }
    // Read at the file's own size: a test run's pictures, or those of a record whose parameters were
    // replaced by defaults, need not have the size the parameters give.
    auto image = std::make_unique<CImage>(0, 0, false, picture.depth);
    const bool bmp = picture.depth != 16;
    // On failure the reader fills why and nothing is returned; the image starts at 0 × 0 and takes
    // its size from the file.
    if (!(bmp ? image->ReadBMP(picture.path, 0, picture.depth == 1, why) : image->ReadTGA(picture.path, why)))
        return nullptr;
    return image;
}

bool CDataPointDoc::ReadStoredPictureSize(PictureKind kind, CSize& size, CString* why) const
{
    const StoredPicture picture = GetStoredPicture(kind);
    if (!picture.stored) {
        if (why) *why = "no picture stored";
        return false;
    }
    UINT width = 0, height = 0;
    WORD bitsPerPixel = 0;
    const bool bmp = picture.depth != 16;
    // Reads only the header, so no pixel memory is allocated.
    if (!(bmp ? CImage::ReadBMPHeader(picture.path, width, height, bitsPerPixel, why)
              : CImage::ReadTGAHeader(picture.path, width, height, why)))
        return false;
    size = CSize(static_cast<LONG>(width), static_cast<LONG>(height));
    return true;
}

CSize CDataPointDoc::GetPixelScaleNm(PictureKind kind) const
{
    // The cone picture uses the cell binning. For example, 100 nm/pix at binning 2 gives 200 per
    // pixel.
    const int64_t binning = kind == PictureKind::Laser ? m_Params.UsableLaserBinning() : m_Params.UsableCellBinning();
    return CSize(static_cast<LONG>(m_Params.m_NmPerPixel.cx * binning),
                 static_cast<LONG>(m_Params.m_NmPerPixel.cy * binning));
}

CImage* CDataPointDoc::GetCellImage()
{
    // Read only when nothing is in memory and a file was stored. A failed read leaves the pointer
    // null, so the next call tries again. An 8-bit BMP is widened so a cell picture read from disk
    // is 16-bit.
    if (!m_pCell && m_CellStored) {
        m_pCell = ReadStoredPicture(PictureKind::Cell);
        if (m_pCell && m_pCell->Depth() == 8) m_pCell->ConvertTo16();
    }
    // Updated even when null is returned.
    m_LastAccess = CTime::GetCurrentTime();
    return m_pCell.get();
}

CImage* CDataPointDoc::GetLaserImage()
{
    if (!m_pLaser && m_LaserStored) {
        // Reduced to 8 bits right after reading, as the laser settings say.
        m_pLaser = ReadStoredPicture(PictureKind::Laser);
        ReduceLaserImage();
    }
    m_LastAccess = CTime::GetCurrentTime();
    return m_pLaser.get();
}

CImage* CDataPointDoc::GetConeImage()
{
    // Kept at its depth on disk, one-bit or 16-bit.
    if (!m_pCone && m_ConeStored) m_pCone = ReadStoredPicture(PictureKind::Cone);
    m_LastAccess = CTime::GetCurrentTime();
    return m_pCone.get();
}

void CDataPointDoc::ReleaseImages()
{
    m_pCell.reset();
    m_pLaser.reset();
    m_pCone.reset();
    // A preview without a stored cell picture could not be built again.
    if (!m_CellStored) m_pPreview.reset();
}

void CDataPointDoc::CreatePreview(LONG shrink)
{
    // Returns at once when a preview exists or there is no cell picture in memory or on disk.
    // GetCellImage may read the file.
    if (m_pPreview || (!m_pCell && !m_CellStored)) return;
    const CImage* cell = GetCellImage();
    if (!cell || (cell->Depth() != 8 && cell->Depth() != 16)) return;
    // A shrink of zero or less is taken as 1. The chosen step is recorded in m_PreviewShrink so
    // the record keeps it.
    const UINT step = shrink > 0 ? static_cast<UINT>(shrink) : 1;
    m_PreviewShrink = step;
    // Integer division: a 1392 × 1040 picture with shrink 4 gives 348 × 260. Preview pixel (x, y)
    // comes from cell pixel (4x, 4y). A 16-bit value keeps its high byte, so 0x1234 becomes 0x12.
    const UINT width = cell->Width() / step, height = cell->Height() / step;

    auto preview = std::make_unique<CImage>(width, height, false, 8);
    BYTE* out = preview->Buffer8();
    for (UINT y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(std::min(y * step, cell->Height() - 1)) * cell->Width();
        for (UINT x = 0; x < width; ++x) {
            const size_t source = row + std::min(x * step, cell->Width() - 1);
            *out++ = cell->Depth() == 16 ? static_cast<BYTE>(cell->Buffer16()[source] >> 8) : cell->Buffer8()[source];
        }
    }
    m_pPreview = std::move(preview);
}

CString CDataPointDoc::GetDirectory() const
{
    // The run directory wins when it is not empty.
    if (m_pRunDoc) {
        const CString run = m_pRunDoc->GetRunDirectory(false);
        if (!run.empty()) return run;
    }
    // A data point file opened by itself finds its pictures next to it, also when it was moved.
    if (!GetPathName().empty()) return DirectoryOfFile(GetPathName());
    // The record's directory in slash form is the last fallback.
    return UsableDirectory(m_Directory);
}

CSize CDataPointDoc::GetImageSize() const
{
    // The picture in memory gives the size, which may differ from what the parameters give.
    if (m_pCell) return CSize(static_cast<LONG>(m_pCell->Width()), static_cast<LONG>(m_pCell->Height()));
    return m_Params.CellImageSize();
}

CPoint CDataPointDoc::PixelToNm(CPoint point) const
{
    // The scale is multiplied in 64 bits. At 100 nm/pix and binning 2, pixel (10, 5) becomes
    // (2000, 1000) nm; the result is cast back to LONG.
    const int64_t sx = m_Params.m_NmPerPixel.cx * int64_t{m_Params.UsableCellBinning()};
    const int64_t sy = m_Params.m_NmPerPixel.cy * int64_t{m_Params.UsableCellBinning()};
    return CPoint(static_cast<LONG>(point.x * sx), static_cast<LONG>(point.y * sy));
}

void CDataPointDoc::PlaceOnCamera(CBeamPath& path) const
{
    const LONG binning = m_Params.UsableCellBinning();
    const CSize size = GetImageSize();
    // Takes the whole picture's extent in nm. A 640 × 480 picture at 200 nm per pixel gives 128000
    // × 96000, so the half size is 64000 × 48000.
    const CPoint extent = PixelToNm(CPoint(size.cx, size.cy));
    path.m_Origin = CPoint(TruncateToLong(double(m_Params.m_XOrigin) * binning),
                           TruncateToLong(double(m_Params.m_YOrigin) * binning));
    path.m_HalfSize = CPoint(extent.x / 2, extent.y / 2);
    path.m_Scale = binning;
}

CPoint CDataPointDoc::NmToPixel(CPoint point) const
{
    const int64_t sx = m_Params.m_NmPerPixel.cx * int64_t{m_Params.UsableCellBinning()};
    const int64_t sy = m_Params.m_NmPerPixel.cy * int64_t{m_Params.UsableCellBinning()};
    // Integer division truncates toward zero, so 2099 nm at 200 nm per pixel gives pixel 10. A
    // zero scale leaves the point unchanged.
    return CPoint(static_cast<LONG>(point.x / Divisor(sx)), static_cast<LONG>(point.y / Divisor(sy)));
}

double CDataPointDoc::PixelToNmLength(double d) const
{
    // Both length conversions use the X scale only, whatever the direction.
    return d * static_cast<double>(m_Params.m_NmPerPixel.cx * int64_t{m_Params.UsableCellBinning()});
}

double CDataPointDoc::NmToPixelLength(double d) const
{
    return d / static_cast<double>(Divisor(m_Params.m_NmPerPixel.cx * int64_t{m_Params.UsableCellBinning()}));
}

void CDataPointDoc::NoteRecordChanged()
{
    SetModifiedFlag();
    // The run is marked as well, so saving the run writes this change.
    if (m_pRunDoc) m_pRunDoc->SetModifiedFlag();
}

bool CDataPointDoc::SaveModified()
{
    // Inside a run it answers true without asking; only a data point opened by itself goes through
    // the normal save prompt.
    return m_pRunDoc || CDocument::SaveModified();
}

void CDataPointDoc::AddMessage(const CString& text)
{
    // The text is appended as it is, with no separator added, so callers supply their own line
    // ends.
    m_Messages += text;
    NoteRecordChanged();
    ShowInMessagePane(text);
    if (m_pRunDoc) m_pRunDoc->ShowMessages();
}

void CDataPointDoc::EditComment()
{
    CCommentDlg dlg;
    dlg.m_Comment = m_Comment;
    // Cancel returns without refreshing the run's text window.
    if (dlg.DoModal() != IDOK) return;
    // An unchanged comment confirmed with OK does not mark the record modified, but the run's
    // window is still refreshed.
    if (dlg.m_Comment != m_Comment) {
        m_Comment = dlg.m_Comment;
        NoteRecordChanged();
    }
    if (m_pRunDoc) m_pRunDoc->ShowComments();
}

CString CDataPointDoc::GetElapsedText() const
{
    // Total hours followed by minute and second parts; 3725 seconds gives "1:02:05", and hours are
    // not limited to 24.
    return Format("%i:%02.0f:%02.0f", static_cast<int>(m_Elapsed.GetTotalHours()),
                  static_cast<double>(m_Elapsed.GetMinutes()), static_cast<double>(m_Elapsed.GetSeconds()));
}

CString CDataPointDoc::GetTitleText() const
{
    // Without a run the count is the data point's own number, so a data point opened by itself
    // shows "Picture 3/3".
    const int count = m_pRunDoc ? m_pRunDoc->GetDataPointCount() : m_Number;
    CString title = Format("Picture %i/%i", m_Number, count) + "   " + GetElapsedText();
    if (m_Active) title += "   active";
    return title;
}

void CDataPointDoc::UpdateTitle()
{
    SetTitle(GetTitleText());
}
