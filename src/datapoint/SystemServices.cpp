/*
 * Returns the application object as the services, or null when it does not implement them.
 */
#include "datapoint/SystemServices.h"

#include "framework/WinApp.h"

CSystemServices* GetSystemServices()
{
    return dynamic_cast<CSystemServices*>(AfxGetApp());
}
