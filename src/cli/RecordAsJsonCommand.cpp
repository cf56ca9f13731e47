// inspect: a data point, run or parameter file as JSON, with the field names of the code.

#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "cli/CliCommand.h"
#include "cli/RecordFiles.h"
#include "cli/Json.h"
#include "cli/ParameterFields.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ArchiveFile.h"
#include "imaging/SmoothCurve.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Compares without regard to case on the text side only, so suffix must be given in lower case:
// "RUN.RUN" matches ".run".
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
    return true;
}

// Writes a point as {"x": ..., "y": ...}. A null key gives an unnamed object, as needed inside an
// array.
void Point(JsonWriter& json, const char* key, CPoint p)
{
    json.BeginObject(key).Value("x", p.x).Value("y", p.y).EndObject();
}

void Points(JsonWriter& json, const char* key, const std::vector<CPoint>& points)
{
    json.BeginArray(key);
    for (CPoint p : points) Point(json, nullptr, p);
    json.EndArray();
}

// Writes one beam stop as an unnamed object, so it must be called inside an array. Null pointers
// for the markers and the curve become JSON null, not a missing member.
void Focus(JsonWriter& json, const CBeamStop& stop)
{
    json.BeginObject();
    json.Value("m_FocusNumber", static_cast<int32_t>(stop.m_FocusNumber));
    Point(json, "m_Position", stop.m_Position);
    Point(json, "m_Direction", stop.m_Direction);
    Point(json, "m_InitialDirection", stop.m_InitialDirection);
    Point(json, "m_Offset", stop.m_Offset);
    json.Value("m_Dwell", stop.m_Dwell);
    Point(json, "m_Size", stop.m_Size);
    json.Value("m_Speed", stop.m_Speed);
    Point(json, "m_SpotSize", stop.m_SpotSize);
    json.Value("m_AuxInt", stop.m_AuxInt).Value("m_AuxA", stop.m_AuxA).Value("m_AuxB", stop.m_AuxB);
    json.Value("m_Range", stop.m_Range);
    Point(json, "m_Aux", stop.m_Aux);
    Point(json, "m_StepStart", stop.m_StepStart);
    Point(json, "m_StepEnd", stop.m_StepEnd);
    Points(json, "m_Points", stop.m_Points);
    if (stop.m_pMarkers) Points(json, "m_pMarkers", *stop.m_pMarkers);
    else json.Raw("m_pMarkers", "null");
    if (stop.m_pCurve) {
        // The curve is written as its extent, its degree and an array of its coefficients.
        json.BeginObject("m_pCurve").Value("m_Extent", stop.m_pCurve->m_Extent).Value("m_Degree", stop.m_pCurve->m_Degree);
        json.BeginArray("m_Coefficients");
        for (double c : stop.m_pCurve->m_Coefficients) json.Value(nullptr, c);
        json.EndArray().EndObject();
    } else {
        json.Raw("m_pCurve", "null");
    }
    Point(json, "m_UnitSize", stop.m_UnitSize);
    json.Value("m_UnitFactor", stop.m_UnitFactor).Value("m_Degree", stop.m_Degree);
    // The outline is copied into a vector so that Points can take it.
    Points(json, "m_Outline", std::vector<CPoint>(stop.m_Outline.begin(), stop.m_Outline.end()));
    json.EndObject();
}

// The acquisition parameters with the names the parameter file uses for them.
void Params(JsonWriter& json, CMorvaxApp& app, const CAcquisitionParams& params)
{
    // Uses the app's acquisition object as a carrier. The data point's parameters are copied into
    // it so the same field closures format them, and "m_Params.m_Width" is written as "m_Width".
    // The rfind(prefix, 0) == 0 test is a starts-with check, so the test picture fields stay out.
    // This overwrites the app's acquisition parameters.
    app.CreateSubsystemObjects();
    app.GetAcquisition()->m_Params = params;
    const std::string prefix = "m_Params.";
    json.BeginObject("m_Params");
    for (const ParameterField& field : ParameterFields(app))
        if (field.section == "acquisition" && field.name.rfind(prefix, 0) == 0)
            json.Raw(field.name.substr(prefix.size()).c_str(), field.json());
    json.EndObject();
}

void DataPoint(JsonWriter& json, CMorvaxApp& app, const CDataPointDoc& dp, const char* key = nullptr)
{
    json.BeginObject(key);
    json.Value("m_Directory", dp.m_Directory).Value("m_Number", dp.m_Number).Value("m_Reserved", dp.m_Reserved);
    // The time is written as its GetTime value and the elapsed time as whole seconds.
    json.Value("m_Time", dp.m_Time.GetTime()).Value("m_Elapsed", dp.m_Elapsed.GetTotalSeconds());
    json.Value("m_Comment", dp.m_Comment).Value("m_Messages", dp.m_Messages);
    json.Value("m_ImagesSaved", dp.m_ImagesSaved).Value("m_PreviewShrink", dp.m_PreviewShrink);
    json.Value("m_CellStored", dp.m_CellStored).Value("m_CellBits", dp.m_CellBits);
    json.Value("m_LaserStored", dp.m_LaserStored).Value("m_LaserBits", dp.m_LaserBits);
    json.Value("m_ConeStored", dp.m_ConeStored).Value("m_ConeBits", dp.m_ConeBits);
    if (const CBeamPath* path = dp.m_pLaserPath.get()) {
        json.BeginObject("m_pLaserPath");
        json.Value("m_LastNumber", static_cast<int32_t>(path->m_LastNumber));
        Point(json, "m_Origin", path->m_Origin);
        Point(json, "m_HalfSize", path->m_HalfSize);
        json.Value("m_Scale", path->m_Scale).Value("m_BeamOn", path->m_BeamOn);
        json.BeginArray("foci");
        for (const CBeamStop* stop : path->Stops()) Focus(json, *stop);
        json.EndArray().EndObject();
    } else {
        json.Raw("m_pLaserPath", "null");
    }
    // Only the preview's size is written, not its pixels.
    if (dp.m_pPreview)
        json.BeginObject("m_pPreview").Value("width", dp.m_pPreview->Width()).Value("height", dp.m_pPreview->Height()).EndObject();
    else
        json.Raw("m_pPreview", "null");
    json.Value("m_CellContrastLow", dp.m_CellContrastLow).Value("m_CellContrastHigh", dp.m_CellContrastHigh);
    json.Value("m_LaserContrastLow", dp.m_LaserContrastLow).Value("m_LaserContrastHigh", dp.m_LaserContrastHigh);
    Params(json, app, dp.m_Params);
    json.EndObject();
}

int InspectDataPoint(const std::string& path)
{
    CDataPointDoc dp;
    // The record is read through the data point's own Serialize.
    ReadRecord("CDataPointDoc", "OnOpenDocument", path, [&dp](CArchive& ar) { dp.Serialize(ar); });
    CMorvaxApp app;
    JsonWriter json;
    DataPoint(json, app, dp);
    std::fputs(json.Text().c_str(), stdout);
    return 0;
}

int InspectRun(const std::string& path)
{
    const std::unique_ptr<CRunDoc> opened = ReadRun(path);
    CRunDoc& run = *opened;
    CMorvaxApp app;
    JsonWriter json;
    json.BeginObject();
    json.Value("m_PreviewVisible", run.m_PreviewVisible).Value("m_RunStart", run.m_RunStart.GetTime());
    json.Value("m_RunNumber", run.m_RunNumber).Value("m_RunDirectory", run.m_RunDirectory);
    json.Value("m_StoreCounter", run.m_StoreCounter).Value("m_DataPointCount", run.m_DataPointCount);
    // One entry per number, from the run file or the data point's own record; null for one that
    // cannot be had.
    json.BeginArray("m_DataPoints");
    // Data point numbers run from 1 to m_DataPointCount, and GetDataPoint fills dp only when it
    // returns true.
    for (int n = 1; n <= run.m_DataPointCount; ++n) {
        CDataPointDoc* dp = nullptr;
        if (run.GetDataPoint(n, dp)) DataPoint(json, app, *dp);
        else json.Raw(nullptr, "null");
    }
    json.EndArray().EndObject();
    std::fputs(json.Text().c_str(), stdout);
    return 0;
}

int RunInspect(const CliArgs& args)
{
    if (args.size() != 1) throw CliUsageError("one file is needed");
    const std::string& path = args[0];
    if (EndsWith(path, ".ndp")) return InspectDataPoint(path);
    if (EndsWith(path, ".run")) return InspectRun(path);
    // A .dat file is handed to the registered params command, so the output matches "params show".
    // If no such command is found, this falls through to the usage error.
    if (EndsWith(path, ".dat")) {
        // A parameter file is shown as "params show" shows it.
        for (const CliCommand& command : CliCommands())
            if (std::strcmp(command.name, "params") == 0) return command.run({"show", path});
    }
    throw CliUsageError("expected a .ndp, .run or parameter (.dat) file: " + path);
}

}  // namespace

MORVAX_CLI_COMMAND(inspect, "inspect", "FILE",
                   "prints a data point (.ndp), run (.run) or parameter file (Params.dat) as JSON", RunInspect)
