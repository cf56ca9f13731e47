/*
 * Registers CPlaceholderView for creation by class, matching its DECLARE_DYNCREATE.
 */
#include "run/PlaceholderView.h"

IMPLEMENT_DYNCREATE(CPlaceholderView, CView)
