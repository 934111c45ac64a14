#pragma once

#include <string>

namespace quorvane {

// The six facts typed into the ad generator, exactly as typed.
struct AdFields {
    std::string brand;
    std::string model;
    std::string state;
    std::string accessories;
    std::string price;
    std::string comment;
};

// The nine lines of a sale ad, joined by line feeds, without one after the last.
std::string compose_ad(const AdFields& fields);

}  // namespace quorvane
