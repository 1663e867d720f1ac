// A network namespace of a test's own, in which addresses of many IPv6 hosts lie on its loopback.
#pragma once

// The server's address there, in 2001:db8:0:1::/64; any other of 2001:db8::/32 may be taken by a client.
inline constexpr char ServerOnIPv6[] = "2001:db8:0:1::1";

// Runs the current test again in a network namespace of its own, where ServerOnIPv6 is this computer's and every
// address of 2001:db8::/32 may be bound: true in that run. Outside it, false once that run has ended, or when the test
// was skipped where the computer allows no such namespace.
bool InNetworkNamespace();
// Whether this is that run.
bool InsideNetworkNamespace();
