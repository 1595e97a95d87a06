SELECT kind, tind, find, pind, kdatum, kdlejar, visszahozva
FROM kolcsonzes
ORDER BY kind
