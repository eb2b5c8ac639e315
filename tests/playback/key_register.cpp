// Every program that links GRA defines the key register.
int TastaturZeichen = -1;
