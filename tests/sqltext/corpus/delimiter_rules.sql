DELIMITER
SELECT 3;
DELIMITER $$ the rest is ignored
SELECT 4 $$ SELECT 5$$
/* a comment does not hold a statement open */
delimiter ;
SELECT 6;
