/*
 * Maps errno values to German sentences for messages about files the program reads or writes. No
 * text has a closing full stop, because callers place it after a colon and add the stop
 * themselves.
 */
#include "system_error_text.h"

#include <cerrno>

namespace raumsonde {

std::string SystemErrorText(int error) {
    // Each case label needs a distinct value, so an errno name that shares its number with a
    // listed one on some platform cannot have a line of its own here.
    switch (error) {
    case ENOSPC: return "Auf dem Gerät ist kein Speicherplatz mehr verfügbar";
    case EDQUOT: return "Das zugewiesene Speicherkontingent ist erschöpft";
    case EIO: return "Ein- oder Ausgabefehler des Geräts";
    case EFBIG: return "Die Datei wird zu groß";
    case EACCES: return "Keine Berechtigung";
    case EPERM: return "Die Operation ist nicht erlaubt";
    case EROFS: return "Das Dateisystem ist nur lesbar";
    case ENOENT: return "Datei oder Ordner nicht gefunden";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner";
    case EISDIR: return "Das ist ein Ordner";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang";
    case ELOOP: return "Zu viele Ebenen symbolischer Verweise";
    case EEXIST: return "Die Datei existiert bereits";
    case EXDEV: return "Verweis über Dateisystemgrenzen hinweg";
    case EBUSY: return "Gerät oder Ressource ist belegt";
    case ETXTBSY: return "Die Datei ist als Programm in Benutzung";
    case EPIPE: return "Der Leser am anderen Ende der Pipe ist beendet";
    case ENXIO: return "Kein solches Gerät oder keine solche Adresse";
    case ENODEV: return "Kein passendes Gerät";
    case EMFILE: return "Zu viele offene Dateien";
    case ENFILE: return "Zu viele offene Dateien im System";
    case ENOMEM: return "Nicht genügend Hauptspeicher";
    case EINVAL: return "Ungültiges Argument";
    case EBADF: return "Ungültiger Dateideskriptor";
    case EOPNOTSUPP: return "Die Operation wird nicht unterstützt";
    case EAGAIN: return "Die Ressource ist zur Zeit nicht verfügbar";
    case ESTALE: return "Veralteter Dateizugriff (die Datei liegt nicht mehr auf dem Server)";
    case EINTR: return "Durch ein Signal unterbrochen";
    case EMLINK: return "Zu viele Verweise";
    // Any value that is not listed, including 0, is given by its number: 1234 becomes
    // "Systemfehler Nr. 1234".
    default: return "Systemfehler Nr. " + std::to_string(error);
    }
}

}  // namespace raumsonde
