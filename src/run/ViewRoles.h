#pragma once
// Roles a view can take in the loops of the run and the application, so they find them among the
// views of their documents without knowing their classes (the views live on a floor above).

#include "framework/String.h"

// A view with work of its own in every idle call of the application (the run form's hold-to-repeat
// stepping); the application calls it for every view of every run.
class CIdleView {
public:
    virtual ~CIdleView() = default;
    virtual void OnIdleUpdate() = 0;
};

// A view that can show a data point as its run's preview; ShowPreview moves those in preview mode.
class CPreviewView {
public:
    virtual ~CPreviewView() = default;
    virtual bool IsPreviewMode() const = 0;
};

// A view of one data point of a run (the data point view). The run moves it from data point to data
// point (those in preview mode stay), after which it forgets the picture it composed; while the run
// exports pictures it writes what it shows.
class CRunDataPointView : public CPreviewView {
public:
    virtual void DiscardDisplay() = 0;
    // Takes the extent of the data point it now shows and writes the client area as it is shown into
    // a BMP file; false when it cannot be written.
    virtual bool WriteSnapshot(const CString& fileName) = 0;
};
