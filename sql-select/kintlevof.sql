SELECT kolcsonzes.kind, filmek.find, fcim, tveznev, tkernev, kdatum, kdlejar
FROM kolcsonzes, filmek, tagok
WHERE kolcsonzes.find = filmek.find AND kolcsonzes.tind = tagok.tind
  AND visszahozva IS NULL
ORDER BY kdlejar, kolcsonzes.kind
