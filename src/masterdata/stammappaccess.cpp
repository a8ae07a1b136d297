#include "masterdata/stammappaccess.h"

namespace {
tStammAppAccess* g_access = nullptr;
}

tStammAppAccess* StammAppAccess() { return g_access; }
void SetStammAppAccess(tStammAppAccess* access) { g_access = access; }

bool IsEditionVariant1() { return g_access && g_access->IsEditionVariant1(); }
bool IsEditionVariant2() { return g_access && g_access->IsEditionVariant2(); }
bool IsEditionVariant3() { return g_access && g_access->IsEditionVariant3(); }
