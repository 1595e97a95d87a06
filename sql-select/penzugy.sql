SELECT pind, arosszeg, arlejar
FROM penzugy
ORDER BY pind
