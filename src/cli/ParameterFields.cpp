/*
 * Lists every parameter as a ParameterField, a section and a name plus two closures that read and
 * write one member of the application's subsystem objects by reference. FieldList appends the
 * fields in call order and tags each one with the current section. Its Add overloads choose the
 * parsing by the member's type: integers are range-checked, bools take true/false/1/0, reals go
 * through strtod, and text is taken as given. The closures hold references into the CMorvaxApp
 * that was passed in, so the returned vector can only be used while that app lives.
 */
#include "cli/ParameterFields.h"

#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "beam/BeamGuiding.h"
#include "cli/Json.h"
#include "guiding/Guiding.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace {

// Parses a base-10 integer and stores it only on success. It refuses empty text, trailing
// characters, overflow (errno set by strtoll) and values outside [lo, hi]. For a DWORD, "-1" fails
// the lower bound and "4294967296" fails the upper one. strtoll skips leading white space, so " 5"
// is accepted.
bool ParseInteger(const std::string& text, long long lo, long long hi, long long& out)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Accepts any text that strtod reads to its end, so the forms "inf", "nan" and "1e3" all count as
// reals.
bool ParseReal(const std::string& text, double& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !*end;
}

// Appends to the caller's vector, which it holds by reference, so the FieldList must not outlive
// that vector.
class FieldList {
public:
    explicit FieldList(std::vector<ParameterField>& fields) : m_Fields(fields) {}
    // The section applies to every field pushed after this call until the next call.
    void Section(const char* section) { m_Section = section; }

    // The range check uses LONG's own limits, so the value fits before the cast.
    void Add(const char* name, LONG& v)
    {
        // Both lambdas capture the member by reference, so reading and writing always go to the
        // live object.
        Push(name, [&v] { return std::to_string(v); }, [&v](const std::string& t) {
            long long x;
            if (!ParseInteger(t, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), x)) return false;
            v = static_cast<LONG>(x);
            return true;
        });
    }
    void Add(const char* name, DWORD& v)
    {
        Push(name, [&v] { return std::to_string(v); }, [&v](const std::string& t) {
            long long x;
            if (!ParseInteger(t, 0, std::numeric_limits<DWORD>::max(), x)) return false;
            v = static_cast<DWORD>(x);
            return true;
        });
    }
    void Add(const char* name, bool& v)
    {
        // Writes the value as the JSON literals true/false, and also accepts 1 and 0 when setting
        // it.
        Push(name, [&v] { return std::string(v ? "true" : "false"); }, [&v](const std::string& t) {
            if (t == "true" || t == "1") v = true;
            else if (t == "false" || t == "0") v = false;
            else return false;
            return true;
        });
    }
    void Add(const char* name, double& v)
    {
        // Uses the shortest text that reads back to the same double, so the value survives a show
        // and set round trip.
        Push(name, [&v] { return JsonWriter::Number(v); }, [&v](const std::string& t) { return ParseReal(t, v); });
    }
    void Add(const char* name, float& v)
    {
        // The float is widened before printing, so 0.1f shows as 0.10000000149011612. Parsing that
        // text and casting it to float gives 0.1f again.
        Push(name, [&v] { return JsonWriter::Number(v); }, [&v](const std::string& t) {
            double x;
            if (!ParseReal(t, x)) return false;
            v = static_cast<float>(x);
            return true;
        });
    }
    void Add(const char* name, CString& v)
    {
        // Reading gives quoted JSON, but setting takes the raw text with no quotes: a=b sets the
        // member to "b".
        Push(name, [&v] { return JsonWriter::Quote(v); }, [&v](const std::string& t) {
            v = t;
            return true;
        });
    }
    // Expands an array into one field per element, named like "m_X[0]", "m_X[1]".
    template <typename T, size_t N>
    void Add(const std::string& name, std::array<T, N>& values)
    {
        for (size_t i = 0; i < N; ++i) Add((name + "[" + std::to_string(i) + "]").c_str(), values[i]);
    }
    // Public, so that values with no plain member, reached through getters and setters, can also
    // be listed.
    void Push(const std::string& name, std::function<std::string()> json, std::function<bool(const std::string&)> set)
    {
        m_Fields.push_back({m_Section, name, std::move(json), std::move(set)});
    }

private:
    std::vector<ParameterField>& m_Fields;
    std::string m_Section;
};

}  // namespace

// Creates the subsystem objects first, because the Get... pointers are dereferenced below. The
// order of the calls that follow is the order of the fields in the result.
std::vector<ParameterField> ParameterFields(CMorvaxApp& app)
{
    app.CreateSubsystemObjects();
    std::vector<ParameterField> fields;
    FieldList f(fields);

    f.Section("acquisition");
    CAcquisition& acq = *app.GetAcquisition();
    // The test picture name goes through the acquisition object's getter and setter, not a member
    // reference.
    f.Push("m_TestPictureName", [&acq] { return JsonWriter::Quote(acq.GetTestPictureName()); },
           [&acq](const std::string& t) {
               acq.SetTestPictureName(t);
               return true;
           });
    f.Add("m_ForceTestPicture", acq.m_ForceTestPicture);
    // A reference, so the fields below edit the acquisition object's own parameters.
    CAcquisitionParams& p = acq.m_Params;
    f.Add("m_Params.m_Laser8Bit", p.m_Laser8Bit);
    f.Add("m_Params.m_Cell8Bit", p.m_Cell8Bit);
    f.Add("m_Params.m_NmPerPixel.cx", p.m_NmPerPixel.cx);
    f.Add("m_Params.m_NmPerPixel.cy", p.m_NmPerPixel.cy);
    f.Add("m_Params.m_CellExposure", p.m_CellExposure);
    f.Add("m_Params.m_LaserOff", p.m_LaserOff);
    f.Add("m_Params.m_CellBinning", p.m_CellBinning);
    f.Add("m_Params.m_CycleTime", p.m_CycleTime);
    f.Add("m_Params.m_Height", p.m_Height);
    f.Add("m_Params.m_LaserBinning", p.m_LaserBinning);
    f.Add("m_Params.m_LaserExposure", p.m_LaserExposure);
    f.Add("m_Params.m_SeparateLaserImage", p.m_SeparateLaserImage);
    f.Add("m_Params.m_Width", p.m_Width);
    f.Add("m_Params.m_XOrigin", p.m_XOrigin);
    f.Add("m_Params.m_YOrigin", p.m_YOrigin);
    f.Add("m_Params.m_StoreCycle", p.m_StoreCycle);
    f.Add("m_Params.m_CellPixelShift", p.m_CellPixelShift);
    f.Add("m_Params.m_LaserPixelShift", p.m_LaserPixelShift);
    f.Add("m_Params.m_CellOptimizeContrast", p.m_CellOptimizeContrast);
    f.Add("m_Params.m_LaserOptimizeContrast", p.m_LaserOptimizeContrast);
    f.Add("m_Params.m_CellContrast", p.m_CellContrast);
    f.Add("m_Params.m_LaserContrast", p.m_LaserContrast);
    f.Add("m_Params.m_ShutterDelay", p.m_ShutterDelay);

    f.Section("beam");
    CBeamGuiding& b = *app.GetBeamGuiding();
    f.Add("m_SinusSweep", b.m_SinusSweep);
    f.Add("m_SamplingFrequency", b.m_SamplingFrequency);
    f.Add("m_OffVoltageDAC0", b.m_OffVoltageDAC0);
    f.Add("m_OffVoltageDAC2", b.m_OffVoltageDAC2);
    f.Add("m_WobbleXFrequency", b.m_WobbleXFrequency);
    f.Add("m_WobbleYFrequency", b.m_WobbleYFrequency);
    f.Add("m_HopTime", b.m_HopTime);
    f.Add("m_LaserCellOverlap", b.m_LaserCellOverlap);
    f.Add("m_ScanSpeed", b.m_ScanSpeed);
    f.Add("m_ContinuousWiggle", b.m_ContinuousWiggle);
    f.Add("m_WiggleFrequency", b.m_WiggleFrequency);
    f.Add("m_WiggleAmplitude", b.m_WiggleAmplitude);
    f.Add("m_DecayingWiggle", b.m_DecayingWiggle);
    f.Add("m_DecayFrequency", b.m_DecayFrequency);
    f.Add("m_DecayAmplitude", b.m_DecayAmplitude);
    f.Add("m_DecayTime", b.m_DecayTime);
    f.Add("m_HopToFixpoint", b.m_HopToFixpoint);
    f.Add("m_HopAlsoForOneBeam", b.m_HopAlsoForOneBeam);
    f.Add("m_RestingTime", b.m_RestingTime);
    f.Add("m_FixpointVoltage", b.m_FixpointVoltage);

    f.Section("guiding");
    CGuiding& g = *app.GetGuiding();
    f.Add("m_AxonArea", g.m_AxonArea);
    f.Add("m_CellArea", g.m_CellArea);
    f.Add("m_Method", g.m_Method);
    f.Add("m_FloodFillOutsideSize", g.m_FloodFillOutsideSize);
    f.Add("m_MedianSize", g.m_MedianSize);
    f.Add("m_BeamAdvance", g.m_BeamAdvance);
    f.Add("m_MaxStepSize", g.m_MaxStepSize);
    f.Add("m_CropBordersSize", g.m_CropBordersSize);
    f.Add("m_EdgeFilterStop", g.m_EdgeFilterStop);
    f.Add("m_EdgeFilterStart", g.m_EdgeFilterStart);
    f.Add("m_EraseSmallerThan5", g.m_EraseSmallerThan5);
    f.Add("m_EraseSmallerThan7", g.m_EraseSmallerThan7);
    f.Add("m_FillGapsFrom4", g.m_FillGapsFrom4);
    f.Add("m_FillGapsFrom6", g.m_FillGapsFrom6);
    f.Add("m_FillGapsTo4", g.m_FillGapsTo4);
    f.Add("m_FillGapsTo6", g.m_FillGapsTo6);
    f.Add("m_MedianLevel", g.m_MedianLevel);
    f.Add("m_StopAfterStep", g.m_StopAfterStep);
    f.Add("m_ExaminedSurrounding", g.m_ExaminedSurrounding);

    f.Section("template");
    // A reference to the app's beam stop template, so edits land in the app's copy.
    CBeamStopDlg& t = app.GetBeamStopTemplate();
    f.Add("m_DirectionX", t.m_DirectionX);
    f.Add("m_DirectionY", t.m_DirectionY);
    f.Add("m_Dwell", t.m_Dwell);
    f.Add("m_PositionX", t.m_PositionX);
    f.Add("m_PositionY", t.m_PositionY);
    f.Add("m_SizeX", t.m_SizeX);
    f.Add("m_SizeY", t.m_SizeY);
    f.Add("m_Speed", t.m_Speed);
    f.Add("m_Range", t.m_Range);
    f.Add("m_Degree", t.m_Degree);

    // App-level settings come last and share the "app" section.
    f.Section("app");
    f.Add("m_ReservedFlag", app.m_ReservedFlag);
    f.Add("m_HardwareAccess", app.m_HardwareAccess);
    f.Add("m_DataDirectory", app.m_DataDirectory);
    f.Add("m_ImageCacheSize", app.m_ImageCacheSize);
    f.Add("m_LaserSize.cx", app.m_LaserSize.cx);
    f.Add("m_LaserSize.cy", app.m_LaserSize.cy);
    f.Add("m_PreviewShrink", app.m_PreviewShrink);
    f.Add("m_ReferenceNumber", app.m_ReferenceNumber);
    f.Add("m_ReferenceMode", app.m_ReferenceMode);
    f.Add("m_ReferenceOffset", app.m_ReferenceOffset);
    f.Add("m_RootDirectory", app.m_RootDirectory);
    f.Add("m_PlaybackSpeed", app.m_PlaybackSpeed);
    f.Add("m_AutoSaveInterval", app.m_AutoSaveInterval);
    return fields;
}
