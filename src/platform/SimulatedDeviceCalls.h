#pragma once
// What the simulated cameras share: the record of the calls made on them and failures planned for
// a given use of a call, so that tests can make any call fail exactly when they want.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class SimulatedDeviceCalls {
public:
    // The use-th call of function from now on (1 = the next one) returns status and has no effect.
    void FailCallAt(const std::string& function, int use, int32_t status);
    // Records a call ("SetHBin(1, 2)"); the status it must return: 0, or a planned failure.
    int32_t Record(const std::string& function, const std::string& arguments = "");

    // The calls made, oldest first.
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    // "1, 2.5": call arguments as the record shows them.
    static std::string Arguments(std::initializer_list<double> values);
    // How often function was called.
    int Uses(const std::string& function) const;

private:
    static constexpr size_t kMaxRecordedCalls = 20000;

    std::vector<std::string> m_Calls;
    std::map<std::string, int> m_Uses;
    std::map<std::string, std::map<int, int32_t>> m_Failures;  // function -> use -> status
};
