#pragma once
// Roles a view can take in the application's own loops, so the application finds them among the
// views of its documents without knowing their classes.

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
