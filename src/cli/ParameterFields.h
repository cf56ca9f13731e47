#pragma once
// Every value of the parameter file as a named field ("section.m_Name"), for showing and editing
// parameter files from the tool. The order is the order of the file.

#include <functional>
#include <string>
#include <vector>

class CMorvaxApp;

struct ParameterField {
    std::string section;  // app, acquisition, beam, guiding, template
    std::string name;     // the member's name in the code
    std::function<std::string()> json;             // the value as JSON
    std::function<bool(const std::string&)> set;   // false when text is no valid value

    std::string Key() const { return section + "." + name; }
};

std::vector<ParameterField> ParameterFields(CMorvaxApp& app);
