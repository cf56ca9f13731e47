/*
 * Registers the run form's child frame so the framework can create it dynamically.
 */
#include "ui/RunFormFrame.h"

IMPLEMENT_DYNCREATE(CRunFormFrame, CMDIChildWnd)
