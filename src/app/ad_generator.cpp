/*
 * Concatenates the six fields into a fixed French template, unchecked and untrimmed: an empty
 * comment still takes its line, leaving two blank lines before the price.
 */
#include "app/ad_generator.h"

namespace quorvane {

std::string compose_ad(const AdFields& f) {
    return f.brand + " " + f.model + " - " + f.state + "\n" + "\n" + "Je vends ce matériel radio " +
           f.brand + " " + f.model + ", en état " + f.state + ".\n" +
           "Accessoires fournis : " + f.accessories + ".\n" + f.comment + "\n" + "\n" +
           "Prix demandé : " + f.price + " €.\n" +
           "Remise en main propre ou expédition possible selon accord.\n" +
           "Annonce sérieuse, matériel radioamateur / CB.";
}

}  // namespace quorvane
