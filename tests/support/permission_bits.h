#pragma once

// Root writes through any permission bits, so a read-only file or folder made by chmod
// stops no write of a test running as root. This drops the two capabilities that let it,
// for the rest of the process: from then on the bits bind the test as they bind an
// operator's account. Nothing changes for a test that does not run as root. False when the
// capabilities could not be dropped.
bool obey_permission_bits();
