/*
 * Hands out the installed services or a lazily built real set; scopes chain through one global
 * pointer, so they must end in reverse order of creation.
 */
#include "ui/services/UiServices.h"

#include "ui/services/QtUiServices.h"

namespace qv {

namespace {

UiServices* g_installed = nullptr;

} // namespace

UiServices& Services()
{
    static QtUiServices real;
    return g_installed ? *g_installed : real;
}

UiServicesScope::UiServicesScope(UiServices& services) : m_previous(g_installed)
{
    g_installed = &services;
}

UiServicesScope::~UiServicesScope()
{
    g_installed = m_previous;
}

} // namespace qv
