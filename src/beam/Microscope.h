#pragma once
// The microscope light: switched through digital line 0 of the board's port 0. Switching it on waits
// 500 ms so that the light has settled before a picture is taken.

#include "framework/Wnd.h"

class CMicroscope : public CWnd {
    DECLARE_DYNAMIC(CMicroscope)
public:
    CMicroscope() = default;
    // Switches the light off.
    ~CMicroscope() override;
    CMicroscope(const CMicroscope&) = delete;
    CMicroscope& operator=(const CMicroscope&) = delete;

    // Stores whether the board may be used; configures the light line and the intensity line as outputs.
    void InitialUpdate(bool hardware);
    void SwitchLight(bool on);
    bool IsLightOn() const { return m_LightOn; }
    void ToggleLight() { SwitchLight(!m_LightOn); }

private:
    const int16_t m_Device = 1;
    bool m_Hardware = false;
    bool m_LightOn = false;
};
