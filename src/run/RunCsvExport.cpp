/*
 * Turns a run's data points into one CSV text and writes it to a file. The table is built in two
 * passes. The first loads each data point and finds the longest laser path, which fixes how many
 * focus column groups the header has. The second writes one row per data point and pads missing
 * foci, so every row has the same column count. Helpers turn nanometres into micrometre text and
 * Latin-1 comments into quoted UTF-8.
 */
#include "run/RunCsvExport.h"

#include "datapoint/DataPointDoc.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const char kLineEnd[] = "\r\n";
const char* const kFocusColumns[] = {"number", "kind", "x_um", "y_um", "grown_distance_um", "cell_area_um2",
                                     "axon_area_um2"};

// Texts are single-byte Latin-1 in the records; the table is UTF-8.
CString Utf8(const CString& latin1)
{
    CString out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // The top two bits choose the lead byte and the low six go into the continuation byte,
            // e.g. 0xE9 becomes 0xC3 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A field quoted as RFC 4180 asks when it holds a comma, a quote or a line break.
CString CsvField(const CString& text)
{
    if (text.find_first_of(",\"\r\n") == CString::npos) return text;
    CString quoted = "\"";
    for (char c : text) {
        // Each quote is doubled, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// nm as µm with three decimals, exactly.
CString Micrometres(LONG nm)
{
    // For example, 1234 nm gives 1.234.
    return FormatFixed(nm / 1000.0, 3);
}

// nm² as µm²; an area never measured (0) is empty.
CString SquareMicrometres(double nm2)
{
    // Negative areas also come out as an empty field.
    return nm2 > 0 ? FormatFixed(nm2 / 1e6, 3) : CString();
}

std::vector<const CBeamStop*> Foci(const CDataPointDoc& dp)
{
    std::vector<const CBeamStop*> foci;
    // A data point without a laser path has no foci and still gets a row.
    if (dp.m_pLaserPath)
        for (const CBeamStop* stop : std::as_const(*dp.m_pLaserPath).Stops()) foci.push_back(stop);
    return foci;
}

}  // namespace

CString BuildMeasurementTable(CRunDoc& run)
{
    std::vector<CDataPointDoc*> dataPoints;
    size_t slots = 0;
    for (int n = 1; n <= run.GetDataPointCount(); ++n) {
        CDataPointDoc* dp = nullptr;
        // Numbers the run cannot load are skipped and get no row.
        if (!run.GetDataPoint(n, dp)) continue;
        dataPoints.push_back(dp);
        // This pass only sizes the header; each row calls Foci again.
        slots = std::max(slots, Foci(*dp).size());
    }

    CString table = "number,elapsed_s,time,beam_on,foci";
    for (size_t k = 1; k <= slots; ++k)
        for (const char* column : kFocusColumns) table += Format(",focus%zu_%s", k, column);
    table += ",cell_picture,laser_picture,detection_picture,comment";
    table += kLineEnd;

    for (const CDataPointDoc* dp : dataPoints) {
        const std::vector<const CBeamStop*> foci = Foci(*dp);
        table += Format("%u,%lld,", unsigned(dp->m_Number), static_cast<long long>(dp->m_Elapsed.GetTotalSeconds()));
        table += dp->m_Time.FormatIsoUtc();
        table += Format(",%d,%zu", dp->m_pLaserPath && dp->m_pLaserPath->m_BeamOn ? 1 : 0, foci.size());
        for (size_t k = 0; k < slots; ++k) {
            if (k >= foci.size()) {
                // One comma per focus column, seven in all, keeps the later columns aligned.
                table += CString(std::size(kFocusColumns), ',');
                continue;
            }
            const CBeamStop& focus = *foci[k];
            table += Format(",%d,%s,", focus.m_FocusNumber, focus.SweepsCurve() ? "scanning" : "point");
            table += Micrometres(focus.m_Position.x) + "," + Micrometres(focus.m_Position.y) + "," +
                     Micrometres(focus.m_AuxInt) + "," + SquareMicrometres(focus.m_AuxB) + "," +
                     SquareMicrometres(focus.m_AuxA);
        }
        // The first comma closes the last focus group and the last comma opens the comment field.
        table += Format(",%d,%d,%d,", dp->m_CellStored ? 1 : 0, dp->m_LaserStored ? 1 : 0, dp->m_ConeStored ? 1 : 0);
        table += CsvField(Utf8(dp->m_Comment));
        table += kLineEnd;
    }
    return table;
}

bool ExportMeasurements(CRunDoc& run, const std::string& path, std::string* reason)
{
    const CString table = BuildMeasurementTable(run);
    // The whole table is in memory before the file is touched.
    return WriteFileAtomically(path, table.data(), table.size(), reason);
}
