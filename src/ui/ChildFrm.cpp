/*
 * Registers the child frame class so the framework can create it by class.
 */
#include "ui/ChildFrm.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
