/*
 * Gives CHint runtime class information, with CObject as its base.
 */
#include "datapoint/Hint.h"

IMPLEMENT_DYNAMIC(CHint, CObject)
