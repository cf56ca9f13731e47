#pragma once
// Printing on Qt Print Support: a view's print job drawn onto a QPrinter (paper, the PDF printer
// or the print preview), one page after the other through the view's printing steps.

#include "framework/PrintInfo.h"

class CView;
class QPrinter;

// Prints view onto printer, which the dialogs have set up (page range, copies, file); false
// when the printer cannot be opened.
bool QtPrintView(CView& view, CPrintInfo& info, QPrinter& printer);
