/*
 * Builds the beam guiding parameters dialog from a control template defined in code, and moves its
 * values between the dialog's controls and its public members. The constructor hands the static
 * template to CDialog. DoDataExchange then pairs every edit box and check box with a member and
 * bounds each numeric field to a range. The four per-DAC ID tables let the DAC rows be exchanged
 * by index. Each table must therefore list DAC0 to DAC3 in the same order as the member arrays
 * they are paired with.
 */
#include "beam/BeamGuidingDlg.h"

#include "resource/Resource.h"

namespace {

// Control IDs of the continuous-wiggle frequency fields, indexed by DAC number, so entry k is
// exchanged with m_WiggleFrequency[k].
constexpr int kWiggleFrequencyIds[4] = {IDC_WIGGLE_DAC0_FREQUENCY, IDC_WIGGLE_DAC1_FREQUENCY, IDC_WIGGLE_DAC2_FREQUENCY,
                                        IDC_WIGGLE_DAC3_FREQUENCY};
constexpr int kWiggleAmplitudeIds[4] = {IDC_WIGGLE_DAC0_AMPLITUDE, IDC_WIGGLE_DAC1_AMPLITUDE, IDC_WIGGLE_DAC2_AMPLITUDE,
                                        IDC_WIGGLE_DAC3_AMPLITUDE};
constexpr int kDecayFrequencyIds[4] = {IDC_DECAY_DAC0_FREQUENCY, IDC_DECAY_DAC1_FREQUENCY, IDC_DECAY_DAC2_FREQUENCY,
                                       IDC_DECAY_DAC3_FREQUENCY};
constexpr int kDecayAmplitudeIds[4] = {IDC_DECAY_DAC0_AMPLITUDE, IDC_DECAY_DAC1_AMPLITUDE, IDC_DECAY_DAC2_AMPLITUDE,
                                       IDC_DECAY_DAC3_AMPLITUDE};
// Fixpoint voltage fields go through the volts helper, so each is bounded to -10 V to 10 V like
// the two off voltages.
constexpr int kFixpointVoltageIds[4] = {IDC_FIXPOINT_DAC0_VOLTAGE, IDC_FIXPOINT_DAC1_VOLTAGE, IDC_FIXPOINT_DAC2_VOLTAGE,
                                        IDC_FIXPOINT_DAC3_VOLTAGE};
// The decaying wiggle of DAC0 may be ten times stronger than the others.
constexpr int kDecayAmplitudeMax[4] = {1000, 100, 100, 100};

// Every label shares IDC_STATIC, so no label can be addressed on its own after creation.
DialogControl Label(const char* text)
{
    return {ControlKind::Static, IDC_STATIC, text};
}
// Edit boxes start empty; their text comes only from DoDataExchange.
DialogControl Edit(int id)
{
    return {ControlKind::Edit, id, ""};
}
DialogControl Check(int id, const char* text)
{
    return {ControlKind::CheckBox, id, text};
}

// Each control is a kind, an ID and a caption, laid out mostly as label, edit box and unit label
// per parameter. The edit and check box IDs here must be the same ones exchanged in
// DoDataExchange, or the exchange names a control the dialog lacks.
const DialogTemplate kTemplate{
    IDD_BEAM_GUIDING,
    "Beam guiding parameters",
    {400, 300},
    {
        Label("Laser Cell overlap:"), Edit(IDC_LASER_CELL_OVERLAP), Label("nm"),
        Label("Scan speed:"), Edit(IDC_SCAN_SPEED), Label("nm/s"),
        Label("Hop time:"), Edit(IDC_HOP_TIME), Label("ms"),
        Label("Sampling frequency:"), Edit(IDC_SAMPLING_FREQUENCY), Label("Hz"),
        Label("Off Voltage DAC0:"), Edit(IDC_OFF_VOLTAGE_DAC0), Label("V"),
        Label("Off Voltage DAC2:"), Edit(IDC_OFF_VOLTAGE_DAC2), Label("V"),
        Label("Wobble X frequency:"), Edit(IDC_WOBBLE_X_FREQUENCY), Label("Hz"),
        Label("Wobble Y frequency:"), Edit(IDC_WOBBLE_Y_FREQUENCY), Label("Hz"),
        Check(IDC_SINUS_SWEEP, "Sinus sweep"),
        Check(IDC_CONTINUOUS_WIGGLE, "Continuous wiggle"),
        {ControlKind::GroupBox, IDC_STATIC, "Anti hysteresis"},
        Label("DAC0 Frequency"), Edit(IDC_WIGGLE_DAC0_FREQUENCY), Label("Hz"),
        Label("DAC0 Amplitude"), Edit(IDC_WIGGLE_DAC0_AMPLITUDE), Label("Digits"),
        Label("DAC1 Frequency"), Edit(IDC_WIGGLE_DAC1_FREQUENCY), Label("Hz"),
        Label("DAC1 Amplitude"), Edit(IDC_WIGGLE_DAC1_AMPLITUDE), Label("Digits"),
        Label("DAC2 Frequency"), Edit(IDC_WIGGLE_DAC2_FREQUENCY), Label("Hz"),
        Label("DAC2 Amplitude"), Edit(IDC_WIGGLE_DAC2_AMPLITUDE), Label("Digits"),
        Label("DAC3 Frequency"), Edit(IDC_WIGGLE_DAC3_FREQUENCY), Label("Hz"),
        Label("DAC3 Amplitude"), Edit(IDC_WIGGLE_DAC3_AMPLITUDE), Label("Digits"),
        Check(IDC_DECAYING_WIGGLE, "Linear decaying wiggle after hop"),
        Label("DAC0 Frequency"), Edit(IDC_DECAY_DAC0_FREQUENCY), Label("Hz"),
        Label("DAC0 Amplitude"), Edit(IDC_DECAY_DAC0_AMPLITUDE), Label("Digits"),
        Label("DAC1 Frequency"), Edit(IDC_DECAY_DAC1_FREQUENCY), Label("Hz"),
        Label("DAC1 Amplitude"), Edit(IDC_DECAY_DAC1_AMPLITUDE), Label("Digits"),
        Label("DAC2 Frequency"), Edit(IDC_DECAY_DAC2_FREQUENCY), Label("Hz"),
        Label("DAC2 Amplitude"), Edit(IDC_DECAY_DAC2_AMPLITUDE), Label("Digits"),
        Label("DAC3 Frequency"), Edit(IDC_DECAY_DAC3_FREQUENCY), Label("Hz"),
        Label("DAC3 Amplitude"), Edit(IDC_DECAY_DAC3_AMPLITUDE), Label("Digits"),
        Label("Decay time"), Edit(IDC_DECAY_TIME), Label("ms"),
        Check(IDC_HOP_TO_FIXPOINT, "Hop to fixpoint"),
        Check(IDC_HOP_FOR_ONE_BEAM, "Hop also for one beam"),
        Label("Resting time"), Edit(IDC_RESTING_TIME), Label("ms"),
        Label("DAC0 Voltage"), Edit(IDC_FIXPOINT_DAC0_VOLTAGE), Label("V"),
        Label("DAC1 Voltage"), Edit(IDC_FIXPOINT_DAC1_VOLTAGE), Label("V"),
        Label("DAC2 Voltage"), Edit(IDC_FIXPOINT_DAC2_VOLTAGE), Label("V"),
        Label("DAC3 Voltage"), Edit(IDC_FIXPOINT_DAC3_VOLTAGE), Label("V"),
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};

}  // namespace

// The dialog is built from kTemplate rather than a resource script. A new field needs a control in
// kTemplate, a member and an exchange call.
CBeamGuidingDlg::CBeamGuidingDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

void CBeamGuidingDlg::DoDataExchange(CDataExchange* pDX)
{
    // The base exchange runs first, before any of this dialog's fields.
    CDialog::DoDataExchange(pDX);
    // Exchanges one integer field and follows it directly with its range check, so every integer
    // goes through both steps.
    auto integer = [pDX](int id, int& value, int minVal, int maxVal) {
        DDX_Text(pDX, id, value);
        DDV_MinMaxInt(pDX, value, minVal, maxVal);
    };
    // Voltages are floats, all bounded to the same -10 V to 10 V range.
    auto volts = [pDX](int id, float& value) {
        DDX_Text(pDX, id, value);
        DDV_MinMaxFloat(pDX, value, -10.0f, 10.0f);
    };
    integer(IDC_LASER_CELL_OVERLAP, m_LaserCellOverlap, 0, 100000);
    integer(IDC_SCAN_SPEED, m_ScanSpeed, 0, 1000000);
    integer(IDC_HOP_TIME, m_HopTime, 0, 10000);
    // The lower bound here is 1000 Hz, unlike the fields bounded from 0. For example, 500 Hz fails
    // the range check.
    integer(IDC_SAMPLING_FREQUENCY, m_SamplingFrequency, 1000, 1000000);
    volts(IDC_OFF_VOLTAGE_DAC0, m_OffVoltageDAC0);
    volts(IDC_OFF_VOLTAGE_DAC2, m_OffVoltageDAC2);
    // Wobble frequencies start at 1 Hz, so 0 is outside the range.
    integer(IDC_WOBBLE_X_FREQUENCY, m_WobbleXFrequency, 1, 1000);
    integer(IDC_WOBBLE_Y_FREQUENCY, m_WobbleYFrequency, 1, 1000);
    DDX_Check(pDX, IDC_SINUS_SWEEP, m_SinusSweep);
    DDX_Check(pDX, IDC_CONTINUOUS_WIGGLE, m_ContinuousWiggle);
    // One DAC per pass, wiggle frequency first, then amplitude. The continuous-wiggle amplitude is
    // bounded to 100 digits for every DAC.
    for (int k = 0; k < 4; ++k) {
        integer(kWiggleFrequencyIds[k], m_WiggleFrequency[k], 0, 10000);
        integer(kWiggleAmplitudeIds[k], m_WiggleAmplitude[k], 0, 100);
    }
    DDX_Check(pDX, IDC_DECAYING_WIGGLE, m_DecayingWiggle);
    for (int k = 0; k < 4; ++k) {
        integer(kDecayFrequencyIds[k], m_DecayFrequency[k], 0, 10000);
        // The upper bound comes from kDecayAmplitudeMax. For example, 500 digits passes for DAC0
        // (limit 1000) but fails for DAC1 (limit 100).
        integer(kDecayAmplitudeIds[k], m_DecayAmplitude[k], 0, kDecayAmplitudeMax[k]);
    }
    integer(IDC_DECAY_TIME, m_DecayTime, 0, 1000);
    DDX_Check(pDX, IDC_HOP_TO_FIXPOINT, m_HopToFixpoint);
    DDX_Check(pDX, IDC_HOP_FOR_ONE_BEAM, m_HopAlsoForOneBeam);
    integer(IDC_RESTING_TIME, m_RestingTime, 0, 1000);
    // The four fixpoint voltages, in DAC order, each bounded by the volts helper.
    for (int k = 0; k < 4; ++k) volts(kFixpointVoltageIds[k], m_FixpointVoltage[k]);
}
