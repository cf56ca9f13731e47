#pragma once
// One data point of a run: its pictures (cell, laser, growth cone; read on demand and released by
// age), the preview kept inside the .ndp file, the laser path, times, comment, message log and the
// acquisition parameters its pictures were taken with.

#include "beam/BeamPath.h"
#include "datapoint/AcquisitionParams.h"
#include "framework/Document.h"
#include "framework/Time.h"
#include "imaging/Image.h"

#include <memory>

class CBeamStop;
class CDataPointObject;
class CDataPointRun;
class CUnifiedBitmap;
struct DisplayLayers;

// A directory string as stored in a record, usable here: backslashes of records written elsewhere
// become slashes.
CString UsableDirectory(const CString& directory);

// The three pictures of a data point: cell, laser and growth cone (the detection picture).
enum class PictureKind { Cell, Laser, Cone };

class CDataPointDoc : public CDocument {
    DECLARE_SERIAL(CDataPointDoc)
public:
    // Free space below which no picture file is written.
    static constexpr uint64_t kMinimumFreeSpace = 100000000;

    CDataPointDoc();
    // A data point of the acquisition: the parameters, an empty 16-bit cell picture of their size and,
    // when they ask for one, an empty 16-bit laser picture.
    explicit CDataPointDoc(const CAcquisitionParams& params);
    // Tells its run that it is gone.
    ~CDataPointDoc() override;

    // The .ndp record. Loading clears the active mark, leaves the pictures to the cache and replaces
    // parameters with a cell binning outside 1..4 by defaults.
    void Serialize(CArchive& ar) override;

    // Writes "Data%04i.ndp" into directory (which becomes m_Directory); pictures are written by
    // SaveImages. A file that cannot be written is reported; the data point stays modified.
    bool Save(const CString& directory);
    // Reads "Data%04i.ndp" of number from directory. False when the file is missing (silently) or
    // refused (reported); a refused record leaves the record fields at their defaults.
    bool Load(const CString& directory, int number);

    // Writes the picture files (after the free space check) and reduces the pictures for display.
    void SaveImages(const CString& directory);
    // Writes the growth-cone picture file (one-bit BMP for a detection picture, else 16-bit TGA).
    void SaveConeImage(const CString& directory);
    // Reduces the pictures for display in a cycle whose pictures were not written.
    void PrepareImages();

    // The picture cache: the picture in memory, else read at its own size from its file when it was
    // stored (a file that is missing or unreadable is not used). Every call notes the time in
    // m_LastAccess.
    CImage* GetCellImage();
    CImage* GetLaserImage();
    CImage* GetConeImage();
    bool HasCellImage() const { return m_pCell != nullptr; }
    // Drops the pictures; the preview only when there is no stored cell picture to build it from.
    void ReleaseImages();
    // Builds the preview (every shrink-th pixel of every shrink-th row) once a cell picture exists.
    void CreatePreview(LONG shrink);

    // A picture file as the data point stored it: its path (in GetDirectory()), its depth on disk
    // (1, 8 or 16) and the size the parameters give it.
    struct StoredPicture {
        bool stored = false;
        CString path;
        BYTE depth = 16;
        CSize size;
    };
    StoredPicture GetStoredPicture(PictureKind kind) const;
    // Reads a stored picture in its depth on disk, past the cache; null (with why) when it was not
    // stored or its file is missing, unreadable or of another size than the parameters give.
    std::unique_ptr<CImage> ReadStoredPicture(PictureKind kind, CString* why = nullptr) const;
    // The size of a stored picture as its file's header gives it; false (with why) when the picture
    // was not stored or its file cannot be read.
    bool ReadStoredPictureSize(PictureKind kind, CSize& size, CString* why = nullptr) const;
    // The size of one picture pixel in nm: X and Y [nm/pix] times the binning the picture was taken
    // with (the cone picture is cut from the cell picture).
    CSize GetPixelScaleNm(PictureKind kind) const;

    // The directory the picture files are read from: the run's directory when the data point
    // belongs to a run, else the directory of the file it was opened from, else m_Directory.
    CString GetDirectory() const;
    // The file names of this data point in directory.
    CString GetDataFileName(const CString& directory) const;
    // The name of data point number's record file in its run directory.
    static CString DataFileNameOf(int number);
    CString GetPictureFileName(const CString& directory, const char* picture, bool bmp) const;

    // The size of the cell picture in memory, else the size the parameters give. Stored pictures
    // are read at their own size, which may differ from the parameters'.
    CSize GetImageSize() const;
    // Cell picture pixels <-> nanometres (X [nm/pix] and Y [nm/pix] times the cell binning).
    CPoint PixelToNm(CPoint point) const;
    CPoint NmToPixel(CPoint point) const;
    double PixelToNmLength(double d) const;
    double NmToPixelLength(double d) const;
    // Tells path where this data point's picture lies on the camera, and how big it is, for the
    // voltages of its foci.
    void PlaceOnCamera(CBeamPath& path) const;

    // The record changed (a laser path, a comment, a message): the run holds the change and writes
    // it (by the next cycle while recording); the data point stays marked until it is on disk.
    void NoteRecordChanged();
    // A data point of a run never asks to be saved on its own: its run holds its changes.
    bool SaveModified() override;
    // A data point of a run is written with its run.
    void SaveUnasked() override
    {
        if (!m_pRunDoc) CDocument::SaveUnasked();
    }

    // Appends to the message log, shows the text in the status bar and refreshes the run's text window.
    void AddMessage(const CString& text);
    // The "Add Comment" dialog; on OK the comment changes and the run's text window shows it.
    void EditComment();
    // m_Elapsed as hours:minutes:seconds.
    CString GetElapsedText() const;
    // "Picture n/count   h:mm:ss" and "   active" for the last recorded data point.
    CString GetTitleText() const;
    void UpdateTitle();

    // ---- What the data point view shows and edits (DataPointEdit.cpp) ----
    // Squared distance in picture pixels below which a click hits a handle.
    static constexpr int64_t kHitDistanceSquared = 100000;

    // Composes the pictures into a view's display cache (made on first use) when the cache has no
    // picture, rebuild is set, or the layers or the shift changed. Without a cell picture nothing
    // is built. The cell picture gets OptimizeContrast first.
    void ComposeDisplay(std::unique_ptr<CUnifiedBitmap>& display, const DisplayLayers& layers, bool rebuild);
    // The data point whose cell picture the compare layer shows (the reference image settings:
    // a fixed number, or this number minus the offset), else the nearest lower one with a cell
    // picture. Null without a run, or when the offset reaches before the first data point.
    CDataPointDoc* FindReferenceDataPoint();
    // The focus with a handle within the hit distance of picture pixel (x, y), and the handle.
    CBeamStop* HitTest(LONG x, LONG y, int& handle);
    // A new focus at (x, y) with direction (dx, dy), nanometres (only with a run).
    void AddLaserFocus(LONG x, LONG y, LONG dx, LONG dy);
    void DeleteLaserFocus(CBeamStop* focus);
    // A control point of the drawn path of the focus hit at picture pixel (x, y).
    void AddSplinePoint(LONG x, LONG y);
    // Deletes the control point of a drawn path hit at picture pixel (x, y).
    void DeleteSplinePoint(LONG x, LONG y);
    // Moves a handle by to - from (picture pixels) within the picture; without a focus the handle
    // hit at from is taken (and returned in focus and handle).
    void DragHandle(CPoint from, CPoint to, CBeamStop*& focus, int& handle);
    // "Calc Detection Image" of this data point, in its detection region.
    void RunDetection();
    // "Optimize Contrast" of the cell picture, in the contrast region or (with the parameters'
    // contrast optimisation) over the whole picture.
    void OptimizeContrast();
    // The last recorded data point's laser path goes to the beam control at once; other data
    // points keep their changes to themselves.
    void PassLaserPathToBeamControl();

    // Stored in the .ndp record, in record order.
    CString m_Directory;          // where the files were last written, with trailing slash
    WORD m_Number = 0;
    WORD m_Reserved = 0;
    CTime m_Time;
    CTimeSpan m_Elapsed;
    CString m_Comment;
    CString m_Messages;
    bool m_ImagesSaved = false;
    DWORD m_PreviewShrink = 1;
    bool m_CellStored = false;
    WORD m_CellBits = 16;         // 8 = BMP, 16 = TGA
    bool m_LaserStored = false;
    WORD m_LaserBits = 16;
    bool m_ConeStored = false;
    WORD m_ConeBits = 16;         // 1 = one-bit BMP, 16 = TGA
    std::unique_ptr<CBeamPath> m_pLaserPath;
    std::unique_ptr<CImage> m_pPreview;  // 8-bit
    WORD m_CellContrastLow = 0;
    WORD m_CellContrastHigh = 0;
    WORD m_LaserContrastLow = 0;
    WORD m_LaserContrastHigh = 0;
    CAcquisitionParams m_Params;

    // Not stored.
    std::unique_ptr<CImage> m_pCell;
    std::unique_ptr<CImage> m_pLaser;
    std::unique_ptr<CImage> m_pCone;
    CTime m_LastAccess;
    CDataPointRun* m_pRunDoc = nullptr;  // not owned; null for a data point opened by itself
    bool m_Active = false;         // the last data point the running acquisition recorded
    CRect m_DetectionRegion;       // picture pixels; empty = whole picture
    CRect m_ContrastRegion;        // picture pixels; null = whole picture

private:
    // Writes one picture file; a failure goes to the message log and leaves the picture unstored.
    bool WritePicture(const CImage& image, const CString& path, bool bmp);
    // The laser picture reduced to 8 bits as the laser settings say.
    void ReduceLaserImage();
    void ResetRecord();
};
