#pragma once
// The "Beam guiding parameters" dialog (154): the waveform parameters of the beam control, numbers
// as whole integers and voltages as floats.

#include "framework/Dialog.h"

#include <array>

class CBeamGuidingDlg : public CDialog {
public:
    enum { IDD = 154 };
    explicit CBeamGuidingDlg(CWnd* pParent = nullptr);

    int m_LaserCellOverlap = 0;    // nm
    int m_ScanSpeed = 0;           // nm/s
    int m_HopTime = 0;             // ms
    int m_SamplingFrequency = 0;   // Hz
    float m_OffVoltageDAC0 = 0;    // V
    float m_OffVoltageDAC2 = 0;
    int m_WobbleXFrequency = 0;    // Hz
    int m_WobbleYFrequency = 0;
    int m_SinusSweep = 0;          // check boxes: 0 or 1
    int m_ContinuousWiggle = 0;
    std::array<int, 4> m_WiggleFrequency{};  // per DAC: Hz
    std::array<int, 4> m_WiggleAmplitude{};  // board codes ("Digits")
    int m_DecayingWiggle = 0;
    std::array<int, 4> m_DecayFrequency{};
    std::array<int, 4> m_DecayAmplitude{};
    int m_DecayTime = 0;           // ms
    int m_HopToFixpoint = 0;
    int m_HopAlsoForOneBeam = 0;
    int m_RestingTime = 0;         // ms
    std::array<float, 4> m_FixpointVoltage{};  // V

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
