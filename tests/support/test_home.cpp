/*
 * Points HOME at the temporary directory and unsets the XDG variables so none still names another
 * folder.
 */
#include "support/test_home.h"

TestHome::TestHome()
{
    qputenv("HOME", m_dir.path().toLocal8Bit());
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qunsetenv(name);
}
