// Which address from a discovery answer the settings query may connect to.
//
// The address line comes from the network and goes into a connection text
// ("NET,<address>,9100") that the device layer parses and resolves. Only a
// plain dotted IPv4 unicast address is taken: four decimal numbers 0 to 255
// without signs, blanks or leading zeros (which some parsers read as octal),
// first number 1 to 223 (no "this network", multicast or reserved address).
// Anything else, a host name, a URI, a text holding "," or a port, gets no
// connection, so a garbled line can neither reach another host nor change the
// port.
#pragma once

#include <string>

bool isProbeableAddress(const std::string& text);
