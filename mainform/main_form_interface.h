#pragma once
// The main window's whole interface: the operations of its server half (declared with the
// signalling link, server/remote_main_form.h) and the roles its other callers use. The window
// implements all of them; a caller keeps a MainFormHandle to the role it needs, never the window.

#include "mainform/address_book_role.h"
#include "mainform/main_form_lifetime.h"
#include "mainform/marketing_role.h"
#include "mainform/pipe_services_role.h"
#include "mainform/printing_role.h"
#include "mainform/status_role.h"
#include "server/remote_main_form.h"

#include <memory>

class IMainFormInterface : public IRemoteMainForm,
                           public IAddressBookRole,
                           public IStatusRole,
                           public IPrintingRole,
                           public IMarketingRole,
                           public IPipeServicesRole {
public:
    // A handle to this window as one of its roles (IMainFormInterface itself for all of them).
    template <class Role = IMainFormInterface>
    MainFormHandle<Role> interfaceHandle() {
        return MainFormHandle<Role>(lifetime(), static_cast<Role*>(this));
    }

protected:
    virtual std::weak_ptr<MainFormLifetime> lifetime() const = 0;
};
