SELECT tind, tveznev, tkernev, tszuleve, tlakcim, tregeve
FROM tagok
ORDER BY tind
