#pragma once

#include <string>

// Creates a new embedded Firebird database at dbPath (SQL dialect 1, default character set UTF8,
// page size 8192) with Quendra's schema, and fills it with a believable Hungarian shop:
// ten film categories, five price categories, `films` films, `customers` customers and `rentals`
// rentals numbered 1..rentals in time order over the last five years, about 95% of them returned.
// The same seed gives the same films, customers and rental pairings; dates are placed relative to
// the time of the run. With `stillOut` at 0 or more the shop is one whose staff record every return:
// every rental is returned but the newest `stillOut`, which are out (those already due, overdue);
// the rest is the same. Throws std::runtime_error with the server's message on failure (an existing
// file is refused and left alone), std::invalid_argument for counts below 1 (rentals may be 0).
void generateShop(const std::string& dbPath, int films, int customers, int rentals, unsigned seed = 1,
                  int stillOut = -1);
